#pragma once
// A combo whose drop-down is a list of check boxes. Each item carries a tag (the value code works
// with, e.g. an identifier), a description (shown in the drop-down) and a short description (shown
// in the edit text while the item is checked). The edit text is the short descriptions of the
// checked items in item order, joined by the delimiter.
#include <QFrame>
#include <QString>
#include <QVariant>
#include <QVector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace vx {

// Delete and Backspace clear every check.
class CheckListCombo : public QFrame {
    Q_OBJECT
public:
    explicit CheckListCombo(QWidget *parent = nullptr);
    ~CheckListCombo() override;

    // --- items ---
    // Adds an item; an empty short description shows the description. Returns its index.
    int addItem(const QString &description, const QVariant &tag = QVariant(), const QString &shortDescription = QString());
    void clear(); // removes every item (emits changed when one was checked)
    int count() const { return int(m_items.size()); }
    QString description(int index) const;
    QString shortDescription(int index) const;
    QVariant tag(int index) const;
    int indexOfTag(const QVariant &tag) const; // -1 when absent

    // --- checks ---
    bool isChecked(int index) const;
    void setChecked(int index, bool checked); // emits changed when the state changes
    void setCheckedTags(const QVariantList &tags);
    void clearChecks();
    QVariantList checkedTags() const;        // in item order
    QList<int> checkedIndexes() const;

    // The edit text: the checked items' short descriptions joined by the delimiter ("" when none).
    QString text() const;
    QString delimiter() const { return m_delimiter; }
    void setDelimiter(const QString &delimiter);

    // --- drop-down ---
    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;
    QListWidget *popupList() const { return m_list; } // the drop-down list (for tests and styling)

    QSize sizeHint() const override;

signals:
    void changed();              // a check changed (by the user or by code)
    void aboutToShowPopup();     // before the drop-down opens: the last chance to fill the items

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Item {
        QString description;
        QString shortDescription;
        QVariant tag;
        bool checked = false;
    };
    void updateText();
    void listItemChanged(QListWidgetItem *item);

    QVector<Item> m_items;
    QString m_delimiter = QStringLiteral(";");
    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    QFrame *m_popup = nullptr;
    QListWidget *m_list = nullptr;
    bool m_syncing = false;
};

} // namespace vx
