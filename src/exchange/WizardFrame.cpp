#include "exchange/WizardFrame.h"

#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

WizardFrame::WizardFrame(QWidget *parent)
    : QDialog(parent)
{
    // no system buttons in the title bar: the wizard closes through its own buttons
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *outer = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnBack = new QPushButton(QStringLiteral("< Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnBack, btnNext, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(btnBack, &QPushButton::clicked, this, vx::guard(this, &WizardFrame::btnBackClick));
    connect(btnNext, &QPushButton::clicked, this, vx::guard([this] {
                if (!m_running)
                    nextClicked();
            }));
    connect(btnCancel, &QPushButton::clicked, this, vx::guard(this, &WizardFrame::btnCancelClick));
    m_sincePoll.start();
}

QVBoxLayout *WizardFrame::addPage(const char *name, const char *headingName, const QString &heading)
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(heading, page);
    title->setObjectName(QLatin1String(headingName));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);
    m_pages->addWidget(page);
    updateButtons();
    return layout;
}

int WizardFrame::currentPage() const { return m_pages->currentIndex(); }
int WizardFrame::pageCount() const { return m_pages->count(); }
QWidget *WizardFrame::page(int index) const { return m_pages->widget(index); }

void WizardFrame::showPage(int index)
{
    m_pages->setCurrentIndex(index);
    updateButtons();
}

void WizardFrame::updateButtons()
{
    const bool result = m_pages->currentIndex() == m_resultPage;
    btnBack->setVisible(!result);
    btnNext->setVisible(!result);
    btnCancel->setText(result ? vx::translate(QStringLiteral("rsWizardClose"), QStringLiteral("Close"))
                              : vx::translate(QStringLiteral("rsWizardCancel"), QStringLiteral("Cancel")));
}

void WizardFrame::btnBackClick()
{
    if (!m_running)
        backClicked();
}

void WizardFrame::btnCancelClick()
{
    if (m_running) {
        m_stop = true;
        return;
    }
    aboutToClose();
    done(QDialog::Rejected);
}

void WizardFrame::run(const std::function<void()> &work)
{
    btnBack->setEnabled(false);
    btnNext->setEnabled(false);
    m_running = true;
    m_stop = false;
    emit runningChanged(true);
    struct Restore {
        WizardFrame *w;
        ~Restore()
        {
            w->m_running = false;
            w->btnBack->setEnabled(true);
            w->btnNext->setEnabled(true);
            w->updateButtons();
            emit w->runningChanged(false);
        }
    } restore{this};
    m_sincePoll.restart();
    work();
}

bool WizardFrame::pollStop(bool force)
{
    if (force || m_sincePoll.elapsed() >= m_pollMs) {
        QCoreApplication::processEvents();
        m_sincePoll.restart();
    }
    return m_stop;
}

void WizardFrame::reject()
{
    // Escape and the window's close go the way of Cancel
    btnCancelClick();
}

void WizardFrame::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_stop = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
