/*
 * Shows a small frameless window while long work holds the user interface's thread, and locks the
 * forms under it. KvxBusyGuard disables the controls, sets the wait cursor and asks the busy
 * service for a window; TBusyWindowService builds one of four forms and wraps it in a BusyWindow,
 * through which the work reports its progress. The work has to call refresh() now and then, which
 * repaints the window and lets a click on Cancel through. The depth count and the table of held
 * controls are shared by all guards without a lock, so guards belong on that one thread.
 */
#include "core/BusyWindows.h"

#include "platform/crash/Guard.h"

#include "core/AppContext.h"
#include "core/Services.h"
#include "core/KvxFunctions.h"
#include "platform/i18n/Translator.h"
#include "platform/ui/InterfaceFont.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// The number of guards alive; nested guards each add one.
int g_busyDepth = 0;

const QSize kBusySize(390, 149);

} // namespace

// The popup parent is the Qt parent; FOwner merely decides over which widget the window is
// centred.
TfrmVarnexDlgBusyBase::TfrmVarnexDlgBusyBase(const QString &formName, QWidget *owner, QWidget *popupParent)
    : QWidget(popupParent, Qt::Tool | Qt::FramelessWindowHint)
    , FOwner(owner ? owner : popupParent)
{
    setObjectName(formName);
    setFixedSize(kBusySize);
    // The window appears without taking the focus from the form the user was in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::WaitCursor);
    m_keepAbove = new QTimer(this);
    m_keepAbove->setInterval(200);
    connect(m_keepAbove, &QTimer::timeout, this, &TfrmVarnexDlgBusyBase::keepAbove);
}

void TfrmVarnexDlgBusyBase::keepAbove()
{
    // No active window means that another program is in front. The window is raised only when it
    // or its parent's window is active, so it does not climb over other programs or unrelated
    // dialogs.
    QWidget *active = QApplication::activeWindow();
    if (isVisible() && active && (active == this || (parentWidget() && active == parentWidget()->window())))
        raise();
}

QProgressBar *TfrmVarnexDlgBusyBase::makeProgressBar()
{
    auto *bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setGeometry(53, 64, 269, 25);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

QLabel *TfrmVarnexDlgBusyBase::makeStatusLabel(const QString &name)
{
    auto *l = new QLabel(QStringLiteral("Loading ..."), this);
    l->setObjectName(name);
    l->move(31, 33);
    l->resize(kBusySize.width() - 31 - 16, 24);
    QFont f;
    f.setFamilies(vx::interfaceFontFamilies());
    f.setPixelSize(16);
    f.setItalic(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    return l;
}

QPixmap TfrmVarnexDlgBusyBase::backgroundPicture()
{
    QPixmap pm(kBusySize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, kBusySize.height());
    g.setColorAt(0, QColor(46, 84, 140));
    g.setColorAt(1, QColor(18, 38, 74));
    p.fillRect(pm.rect(), g);
    // a soft band and an hourglass on the right, away from the text
    QLinearGradient band(0, 0, kBusySize.width(), 0);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(1, QColor(255, 255, 255, 40));
    p.fillRect(QRect(0, 100, kBusySize.width(), 49), band);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    p.setBrush(QColor(255, 255, 255, 40));
    // The path crosses the centre (348, 88) twice, which makes two triangles meeting at their
    // tips.
    QPainterPath glass;
    const QRectF r(330, 60, 36, 56);
    glass.moveTo(r.topLeft());
    glass.lineTo(r.topRight());
    glass.lineTo(r.center());
    glass.lineTo(r.bottomRight());
    glass.lineTo(r.bottomLeft());
    glass.lineTo(r.center());
    glass.closeSubpath();
    p.drawPath(glass);
    return pm;
}

void TfrmVarnexDlgBusyBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(rect(), backgroundPicture());
}

void TfrmVarnexDlgBusyBase::showEvent(QShowEvent *event)
{
    // Centred over the owner, else over the general dialog parent; if that is missing or hidden,
    // on the primary screen.
    QWidget *over = FOwner ? FOwner.data() : vx::dialogParent();
    QRect area;
    if (over && over->isVisible())
        area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
    else if (QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // The window is 390 x 149, so its corner lies 195 left of and 74 above the centre of the area.
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    QWidget::showEvent(event);
    raise();
    m_keepAbove->start();
}

void TfrmVarnexDlgBusyBase::hideEvent(QHideEvent *event)
{
    m_keepAbove->stop();
    QWidget::hideEvent(event);
}

void TfrmVarnexDlgBusyBase::FormShow()
{
    // The repaint draws at once; processEvents then delivers waiting events, including clicks on
    // other windows, which is why the guard disables the forms first.
    repaint();
    QCoreApplication::processEvents();
}

TfrmVarnexDlgLoading::TfrmVarnexDlgLoading(QWidget *owner, QWidget *popupParent)
    : TfrmVarnexDlgBusyBase(QStringLiteral("frmVarnexDlgLoading"), owner, popupParent)
{
    labLoading = makeStatusLabel(QStringLiteral("labLoading"));
    vx::translateForm(this);
}

TfrmVarnexDlgLoadingMsgOnly::TfrmVarnexDlgLoadingMsgOnly(QWidget *owner, QWidget *popupParent)
    : TfrmVarnexDlgBusyBase(QStringLiteral("frmVarnexDlgLoadingMsgOnly"), owner, popupParent)
{
    labStatus = makeStatusLabel(QStringLiteral("labStatus"));
    vx::translateForm(this);
}

TfrmVarnexDlgProgress::TfrmVarnexDlgProgress(QWidget *owner, QWidget *popupParent)
    : TfrmVarnexDlgBusyBase(QStringLiteral("frmVarnexDlgProgress"), owner, popupParent)
{
    labStatus = makeStatusLabel(QStringLiteral("labStatus"));
    ProgressBar = makeProgressBar();
    vx::translateForm(this);
}

TfrmVarnexDlgProgressWithStopButton::TfrmVarnexDlgProgressWithStopButton(QWidget *owner, QWidget *popupParent)
    : TfrmVarnexDlgBusyBase(QStringLiteral("frmVarnexDlgProgressWithStopButton"), owner, popupParent)
{
    labStatus = makeStatusLabel(QStringLiteral("labStatus"));
    ProgressBar = makeProgressBar();
    btnStop = new QPushButton(QStringLiteral("Cancel"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setGeometry(152, 104, 86, 27);
    // The form shows the wait cursor; the arrow tells the user that this button can be clicked.
    btnStop->setCursor(Qt::ArrowCursor);
    connect(btnStop, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgProgressWithStopButton::btnStopClick));
    vx::translateForm(this);
}

// Nothing is interrupted here: the work must ask stopAsked() and end by itself.
void TfrmVarnexDlgProgressWithStopButton::btnStopClick() { FCancel = true; }

namespace {

// The popup parent may delete the form while the work runs. The QPointers then turn null and the
// calls do nothing. Label and bar are also null for the kinds that do not offer them.
class BusyWindow : public vx::IBusyWindow {
public:
    BusyWindow(TfrmVarnexDlgBusyBase *w, QLabel *status, QProgressBar *bar)
        : m_window(w), m_status(status), m_bar(bar), m_stoppable(qobject_cast<TfrmVarnexDlgProgressWithStopButton *>(w))
    {
    }
    ~BusyWindow() override
    {
        if (m_window) {
            m_window->hide();
            delete m_window.data();
        }
    }
    void setStatus(const QString &text) override
    {
        if (m_status)
            m_status->setText(text);
    }
    void setProgressVisible(bool visible) override
    {
        if (m_bar)
            m_bar->setVisible(visible);
    }
    void setProgressMaximum(int maximum) override
    {
        if (m_bar)
            m_bar->setMaximum(qMax(0, maximum));
    }
    void setProgressPosition(int position) override
    {
        // Clamped to the bar's range: with a maximum of 50, position 70 shows as 50, and with a
        // maximum of 0 the bar stays at 0.
        if (m_bar)
            m_bar->setValue(qBound(m_bar->minimum(), position, m_bar->maximum()));
    }
    int progressPosition() const override { return m_bar ? m_bar->value() : 0; }
    bool stopAsked() const override { return m_stoppable && m_stoppable->FCancel; }
    void refresh() override
    {
        if (m_window)
            m_window->FormShow();
    }

private:
    QPointer<TfrmVarnexDlgBusyBase> m_window;
    QPointer<QLabel> m_status;
    QPointer<QProgressBar> m_bar;
    QPointer<TfrmVarnexDlgProgressWithStopButton> m_stoppable;
};

} // namespace

std::unique_ptr<vx::IBusyWindow> TBusyWindowService::show(Kind kind, const QString &status, QWidget *popupParent)
{
    TfrmVarnexDlgBusyBase *w = nullptr;
    QLabel *label = nullptr;
    QProgressBar *bar = nullptr;
    switch (kind) {
    // No label is handed on, so a status text given for this kind is ignored and the translated
    // text stays.
    case Kind::Loading: {
        auto *d = new TfrmVarnexDlgLoading(nullptr, popupParent);
        w = d;
        break;
    }
    case Kind::Message: {
        auto *d = new TfrmVarnexDlgLoadingMsgOnly(nullptr, popupParent);
        label = d->labStatus;
        w = d;
        break;
    }
    case Kind::Progress: {
        auto *d = new TfrmVarnexDlgProgress(nullptr, popupParent);
        label = d->labStatus;
        bar = d->ProgressBar;
        // A range of 0 to 0 makes Qt show a moving busy bar until the work sets a real maximum.
        bar->setMaximum(0);
        w = d;
        break;
    }
    case Kind::Stoppable: {
        // the loading text as translated: the work tells nothing of how far it has come
        auto *d = new TfrmVarnexDlgProgressWithStopButton(nullptr, popupParent);
        // The bar is hidden and not handed on, so progress calls have no effect for this kind.
        d->ProgressBar->hide();
        w = d;
        break;
    }
    }
    if (label && !status.isEmpty())
        label->setText(status);
    auto window = std::make_unique<BusyWindow>(w, label, bar);
    w->show();
    window->refresh();
    return window;
}

// Busy work can nest (a load inside a save): a window's controls are disabled by the first guard
// that holds it and enabled again only when the last one lets go.
namespace {
// Counts the guards that hold each form's controls. The pointers serve as keys and may outlive
// their widgets.
QHash<QWidget *, int> &heldControls()
{
    static QHash<QWidget *, int> held;
    return held;
}
} // namespace

void KvxBusyGuard::holdControls(QWidget *w)
{
    if (!w)
        return;
    // With a save and a load inside it on the same form, the count goes 0, 1, 2 and the controls
    // are disabled at the first step only.
    if (heldControls()[w]++ == 0)
        DisableFormControls(w, nullptr);
}

void KvxBusyGuard::releaseControls(QWidget *held, const QPointer<QWidget> &alive)
{
    // The held pointer is used for the lookup alone, since the widget may be gone; the entry is
    // removed even then, and only a widget still alive is enabled.
    auto it = heldControls().find(held);
    if (!held || it == heldControls().end())
        return;
    if (--it.value() == 0) {
        heldControls().erase(it);
        if (alive)
            EnableFormControls(alive, nullptr);
    }
}

KvxBusyGuard::KvxBusyGuard(QWidget *mainForm, QWidget *form, vx::IBusyService::Kind kind, const QString &status,
                           QWidget *popupParent, vx::IBusyService *service)
    : m_mainForm(mainForm), m_form(form)
{
    ++g_busyDepth;
    m_heldMain = mainForm;
    m_heldForm = form;
    // When both arguments name the same form it is counted twice here and released twice later,
    // which balances.
    holdControls(m_heldMain);
    holdControls(m_heldForm);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (!service)
            service = &vx::AppContext::current().busy();
        static vx::NullBusyService none;
        m_window = (service ? service : &none)->show(kind, status, popupParent);
        // A service may give back no window; the null service then steps in, as the next line uses
        // m_window unchecked.
        if (!m_window)
            m_window = none.show(kind, status, popupParent);
        m_window->refresh();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the cursor, the controls and
        // the depth are put back here.
        QGuiApplication::restoreOverrideCursor();
        releaseControls(m_heldMain, m_mainForm);
        releaseControls(m_heldForm, m_form);
        --g_busyDepth;
        throw;
    }
}

KvxBusyGuard::~KvxBusyGuard()
{
    // The window goes first, so it is no longer on the screen when the controls come back to life.
    m_window.reset();
    QGuiApplication::restoreOverrideCursor();
    releaseControls(m_heldMain, m_mainForm);
    releaseControls(m_heldForm, m_form);
    --g_busyDepth;
}

bool KvxBusyGuard::IsBusy()
{
    return g_busyDepth > 0;
}

KvxWaitCursor::KvxWaitCursor(bool show)
{
    // Under a plain QCoreApplication there is no cursor to set, and the object does nothing.
    if (show && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

void KvxWaitCursor::release()
{
    // Qt stacks override cursors, so each set needs exactly one restore; m_set makes a second
    // release() harmless.
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
    m_set = false;
}
