#pragma once
// Printing a prepared document: on a printer set up by the caller, on the default printer without
// a dialog, or on the printer and pages the user picks in the print dialog. Without any printer
// the user is told so and nothing is sent.

class QPrinter;
class QWidget;

namespace vx {

class PageRenderer;
class PreparedDocument;

// Prints pages from..to (0-based, inclusive; -1 for the last page) on a printer that is set up.
// Each page keeps its own paper size. False when the printer could not be started.
bool printPages(QPrinter &printer, const PreparedDocument &document, const PageRenderer &renderer, int fromPage = 0,
                int toPage = -1);

// A PDF file the user names, after asking whether to print to one, for a computer without any
// printer. It is written under a marked temporary name beside it, every write checked, and takes
// the name with one rename once whole. False when the user declined or cancelled, or, after one
// message naming the file and why (a full disk, say), when it was not written; a file that was
// there stays as it was then.
bool printToPdfFile(QWidget *parent, const PreparedDocument &document, const PageRenderer &renderer);

// The default printer without a dialog; without any printer installed, a PDF file instead
// (printToPdfFile). False, after a message, when a printer is installed but none is the default, or
// the printer cannot print.
bool printOnDefaultPrinter(QWidget *parent, const PreparedDocument &document, const PageRenderer &renderer);

// The print dialog (through vx::Dialogs) with the page range, then printing as chosen; a print to
// a file is written as printToPdfFile writes its file. False when the user cancelled or printing
// failed (after a message).
bool printWithDialog(QWidget *parent, const PreparedDocument &document, const PageRenderer &renderer);

} // namespace vx
