/*
 * Composes a search text for an item and opens it on an auction site. The caller sets the three
 * item texts first; showing the window, and later each change of a tick, builds the keyword from
 * them. The site buttons all lead to GotoSite, which searches for what the edit holds at that
 * moment. The close-after-search choice is read from the settings on construction and stored by
 * btnCloseClick.
 */
#include "exchange/frmVarnexDlgOnlineAuctions.h"

#include "core/KvxFunctions.h"
#include "core/KvxSettings.h"
#include "core/WebLinks.h"
#include "platform/crash/Guard.h"
#include "platform/i18n/Translator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Names a new widget and hands it back with its own type, so that creating, naming and storing it
// fit into one statement.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

TfrmVarnexDlgOnlineAuctions::TfrmVarnexDlgOnlineAuctions(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmVarnexDlgOnlineAuctions"));
    setWindowTitle(QStringLiteral("Online Auctions"));
    cbCountry = named(new QCheckBox(QStringLiteral("Country")), "cbCountry");
    cbYear = named(new QCheckBox(QStringLiteral("Year of Issue")), "cbYear");
    cbWorldPaperMoneyNo = named(new QCheckBox(QStringLiteral("World Paper Money No.")), "cbWorldPaperMoneyNo");
    // Ticked before the toggled signals are connected below, so these start values do not compose
    // a keyword from texts the caller has yet to set.
    cbCountry->setChecked(true);
    cbYear->setChecked(true);
    dbeSearchKeyword = named(new QLineEdit, "dbeSearchKeyword");
    btnGotoeBay = named(new QPushButton(QStringLiteral("Go to eBay")), "btnGotoeBay");
    btnGotobidStart = named(new QPushButton(QStringLiteral("Go to bidStart")), "btnGotobidStart");
    btnGotoDelcampe = named(new QPushButton(QStringLiteral("Go to Delcampe")), "btnGotoDelcampe");
    chkCloseAfterSearch = named(new QCheckBox(QStringLiteral("Close After Search")), "chkCloseAfterSearch");
    btnClose = named(new QPushButton(QStringLiteral("Close")), "btnClose");

    auto *root = new QVBoxLayout(this);
    root->addWidget(named(new QLabel(QStringLiteral("Use in search parameter:")), "labUseInSearch"));
    auto *boxes = new QHBoxLayout;
    for (QCheckBox *box : {cbCountry, cbYear, cbWorldPaperMoneyNo})
        boxes->addWidget(box);
    boxes->addStretch(1);
    root->addLayout(boxes);
    root->addWidget(named(new QLabel(QStringLiteral("Search Keyword:")), "labSearchKeyword"));
    root->addWidget(dbeSearchKeyword);
    auto *sites = new QHBoxLayout;
    for (QPushButton *button : {btnGotoeBay, btnGotobidStart, btnGotoDelcampe}) {
        // Push buttons in a QDialog are auto-default, and Enter in the keyword edit would press
        // one of them. With this off here and on btnClose, Enter neither opens a site nor closes
        // the window.
        button->setAutoDefault(false);
        sites->addWidget(button);
    }
    root->addLayout(sites);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkCloseAfterSearch);
    bottom->addStretch(1);
    btnClose->setAutoDefault(false);
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    for (QCheckBox *box : {cbCountry, cbYear, cbWorldPaperMoneyNo})
        connect(box, &QCheckBox::toggled, this, vx::guard(this, &TfrmVarnexDlgOnlineAuctions::cbPropertiesChange));
    connect(btnGotoeBay, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgOnlineAuctions::btnGotoeBayClick));
    connect(btnGotobidStart, &QPushButton::clicked, this,
            vx::guard(this, &TfrmVarnexDlgOnlineAuctions::btnGotobidStartClick));
    connect(btnGotoDelcampe, &QPushButton::clicked, this,
            vx::guard(this, &TfrmVarnexDlgOnlineAuctions::btnGotoDelcampeClick));
    connect(btnClose, &QPushButton::clicked, this, vx::guard(this, &TfrmVarnexDlgOnlineAuctions::btnCloseClick));
    resize(440, 200);
    vx::translateForm(this);
    SetValuesDefault();
}

void TfrmVarnexDlgOnlineAuctions::SetValuesDefault()
{
    chkCloseAfterSearch->setChecked(Settings().AuctionsCloseAfterSearch);
}

void TfrmVarnexDlgOnlineAuctions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    vx::runGuarded([this] { FormShow(); });
}

// Composes the keyword at each show, so item texts changed since the last one take effect and an
// earlier edit by hand is replaced.
void TfrmVarnexDlgOnlineAuctions::FormShow()
{
    SetSearchKeyword();
    SetButtonHints(this);
}

void TfrmVarnexDlgOnlineAuctions::SetSearchKeyword()
{
    QString text;
    const auto add = [&text](const QCheckBox *box, const QString &value) {
        // Blank values are skipped together with their space: with all three boxes ticked, a
        // country "Malta", no year and the number "12" give "Malta 12".
        if (!box->isChecked() || value.trimmed().isEmpty())
            return;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += value.trimmed();
    };
    add(cbCountry, FCountry);
    add(cbYear, FYear);
    add(cbWorldPaperMoneyNo, FWorldPaperMoneyNo);
    // Replaces the whole text, including what the user has typed, each time a box changes.
    dbeSearchKeyword->setText(text.trimmed());
}

void TfrmVarnexDlgOnlineAuctions::cbPropertiesChange() { SetSearchKeyword(); }

void TfrmVarnexDlgOnlineAuctions::GotoSite(AuctionSite Site)
{
    const QString text = dbeSearchKeyword->text().trimmed();
    // Without a search text no site is opened, and the window stays open whatever the close option
    // says.
    if (text.isEmpty())
        return;
    OpenCheckedWebLink(this, AuctionSearchUrl(Site, text));
    // Closes by way of btnCloseClick and not accept(), so that the option is stored on this path
    // too.
    if (chkCloseAfterSearch->isChecked())
        btnCloseClick();
}

void TfrmVarnexDlgOnlineAuctions::btnGotoeBayClick() { GotoSite(AuctionSite::eBay); }
void TfrmVarnexDlgOnlineAuctions::btnGotobidStartClick() { GotoSite(AuctionSite::bidStart); }
void TfrmVarnexDlgOnlineAuctions::btnGotoDelcampeClick() { GotoSite(AuctionSite::Delcampe); }

void TfrmVarnexDlgOnlineAuctions::btnCloseClick()
{
    Settings().AuctionsCloseAfterSearch = chkCloseAfterSearch->isChecked();
    accept();
}
