#pragma once
// Tabbed child forms. The main window shows its module forms inside the pages of its page control
// and can park a minimised module form as an item of its navigation bar. TKvxTDIChildForm is the
// base of every such module form; KvxTDIMainForm is what the host window offers its children.
//
// A child never keeps a pointer to the host: each time it needs it, it asks the program's context
// for the host the main window handed in (KvxTDIHost()); when there is none (no main window yet,
// or one without tabs) the child behaves as an ordinary window.
#include <QPointer>
#include <QWidget>
#include <functional>

struct QMetaObject;

// A form class as the host receives it: the class to find pages by, and (optionally) how to make
// a new form of it. A child that hands itself to the host passes no factory.
struct TKvxFormClass {
    const QMetaObject *Meta = nullptr;
    std::function<QWidget *()> Create;
};

// What the host reaches of a child form.
class KvxTDIChildForm {
public:
    virtual ~KvxTDIChildForm() = default;
    virtual bool AllowClose() = 0;
    virtual void ActivateEx() = 0;
    virtual QObject *GetTabParent() const = 0;
    virtual void SetTabParent(QObject *AValue) = 0;
    virtual QObject *GetMinimizedParent() const = 0;
    virtual void SetMinimizedParent(QObject *AValue) = 0;
};

// What a child form reaches of its host (the main window).
class KvxTDIMainForm {
public:
    virtual ~KvxTDIMainForm() = default;
    // The form has just been minimised: the host takes it out of sight and gives it a navigation
    // item, stored in the form as its minimised parent.
    virtual void HandleMinimize(QWidget *AForm) = 0;
    // A minimised form comes back: the host drops its navigation item.
    virtual void HandleMaximize(QWidget *AForm) = 0;
    // Shows the form in its page (a new page when it has none). AForm is read and written: a null
    // reference makes the host find the page of the class or create the form.
    virtual void ShowFormInTab(const TKvxFormClass &AFormClass, QWidget *&AForm, bool ANewInstance = false) = 0;
    // Writes the caption into the page ATab (a caption blank after trimming is ignored).
    virtual void SetTabCaption(QObject *ATab, const QString &ACaption) = 0;
};

// The tab host the main window handed to the program's context, or null when there is none.
KvxTDIMainForm *KvxTDIHost();

// The base of the tabbed module forms.
class TKvxTDIChildForm : public QWidget, public KvxTDIChildForm {
    Q_OBJECT
public:
    explicit TKvxTDIChildForm(QWidget *AOwner = nullptr);

    // The form's show handler: runs at the first show only, however often the page is hidden and
    // shown again.
    std::function<void()> OnShow;
    // Asked by AllowClose; without a handler the form may close.
    std::function<bool()> OnCloseQuery;

    bool AllowClose() override;
    void ActivateEx() override;
    QObject *GetTabParent() const override { return FTabParent; }
    void SetTabParent(QObject *AValue) override { FTabParent = AValue; }
    QObject *GetMinimizedParent() const override { return FMinimizedParent; }
    void SetMinimizedParent(QObject *AValue) override { FMinimizedParent = AValue; }

    QObject *TabParent() const { return GetTabParent(); }
    QObject *MinimizedParent() const { return GetMinimizedParent(); }
    bool IsDoneShowing() const { return FIsDoneShowing; }
    bool IsDocked() const { return FIsDocked; }

protected:
    // Fires OnShow the first time the form is shown.
    virtual void DoShow();
    void showEvent(QShowEvent *event) override;
    // Minimise and maximise requests arrive as window-state changes; a caption change as a title
    // change.
    void changeEvent(QEvent *event) override;

private:
    void WindowStateChanged(Qt::WindowStates oldState);
    void CaptionChanged();

    bool FIsDocked = false;
    bool FIsDoneShowing = false;
    QPointer<QObject> FMinimizedParent;
    QPointer<QObject> FTabParent;
    bool FRestoringState = false;
};
