#include "shell/ModulePlaceholders.h"

#include "collection/frmVarnexCollection.h"
#include "platform/i18n/Translator.h"
#include "shell/frmVarnexHome.h"
#include "statistics/frmVarnexStatistics.h"

#include <QLabel>
#include <QVBoxLayout>

TModulePlaceholderBody::TModulePlaceholderBody(QWidget *form, const QString &name, const QString &caption)
{
    form->setObjectName(name);
    form->setWindowTitle(caption);
    auto *layout = new QVBoxLayout(form);
    labPlaceholder = new QLabel(caption, form);
    labPlaceholder->setObjectName(QStringLiteral("labPlaceholder"));
    labPlaceholder->setAlignment(Qt::AlignCenter);
    QFont font = labPlaceholder->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    labPlaceholder->setFont(font);
    layout->addWidget(labPlaceholder);

    // The navigation panel lives with the form until the main window moves it into its group.
    pnlNavBar = new QWidget(form);
    pnlNavBar->setObjectName(QStringLiteral("pnlNavBar"));
    pnlNavBar->setProperty("Tag", 1);
    pnlNavBar->setMinimumHeight(120);
    pnlNavBar->hide();
    auto *navLayout = new QVBoxLayout(pnlNavBar);
    auto *navCaption = new QLabel(caption, pnlNavBar);
    navCaption->setObjectName(QStringLiteral("labNavCaption"));
    navLayout->addWidget(navCaption);
    navLayout->addStretch();
    vx::translateForm(form);
}

void TModulePlaceholderBody::Activate(bool Force)
{
    ++ActivateCount;
    if (Force)
        ++ForcedActivateCount;
}

// The widget base is listed before TModulePlaceholderBody in the class, so it is already built
// when this is passed on. The body creates children on it at once; with the bases the other way
// round it would work on an unbuilt widget.
TfrmVarnexHomePlaceholder::TfrmVarnexHomePlaceholder(QWidget *parent)
    : QWidget(parent), TModulePlaceholderBody(this, QStringLiteral("frmVarnexHome"), QStringLiteral("Home"))
{
}

TfrmVarnexCollectionPlaceholder::TfrmVarnexCollectionPlaceholder(QWidget *parent)
    : TKvxTDIChildForm(parent),
      TModulePlaceholderBody(this, QStringLiteral("frmVarnexCollection"), QStringLiteral("Collection"))
{
}

void TfrmVarnexCollectionPlaceholder::SetButtons(int)
{
    ++SetButtonsCount;
}

TfrmVarnexStatisticsPlaceholder::TfrmVarnexStatisticsPlaceholder(QWidget *parent)
    : TKvxTDIChildForm(parent),
      TModulePlaceholderBody(this, QStringLiteral("frmVarnexStatistics"), QStringLiteral("Statistics"))
{
}

// The switch has no default label, so a compiler that warns about unhandled enum values can point
// out a group added later. Any other value gets an empty form class.
TKvxFormClass ModuleFormClass(vx::ModuleGroup Group)
{
    switch (Group) {
    case vx::ModuleHome: return FormClassOf<TfrmVarnexHome>();
    case vx::ModuleCollection: return FormClassOf<TfrmVarnexCollection>();
    case vx::ModuleStatistics: return FormClassOf<TfrmVarnexStatistics>();
    }
    return TKvxFormClass();
}
