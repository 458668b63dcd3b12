// The check list: a list of text lines, each with a tick box, in which
// several lines can be highlighted at once (Shift and Ctrl extend the
// highlight).
//
// A list view over its own model, with rows of one height, so that tens of
// thousands of lines fill, scroll and clear at once. Ticks and highlights
// are set by code, one line at a time or in one batch. The list tells of the
// user's own changes only (userSelectionChanged); nothing that code does to
// it raises that signal.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <vector>

// The lines, their ticks and, for each line, a hidden payload string that
// code can attach to it (PayloadRole); the list never shows it.
//
// The lines are either kept as given, or made from the payloads when asked
// for: line i is then payload i with every `from` character replaced by
// `to`, and only the payloads are kept. A large list thus holds one string a
// line, and the shown lines are made for the rows on the screen only.
class TCheckListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    static constexpr int PayloadRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int Count() const;
    // The line of a row within 0..Count()-1, and its length in characters.
    QString Line(int row) const;
    qsizetype LineLength(int row) const;
    // Every line, in order.
    QStringList Lines() const;
    bool Checked(int row) const { return m_checked[size_t(row)]; }
    // The row's payload; empty when none was given.
    QString Payload(int row) const;
    void SetChecked(int row, bool checked);
    void Append(const QString& line);
    // payloads[i] rides with lines[i]; missing entries are empty.
    void Replace(const QStringList& lines, const std::vector<bool>& checked,
                 const QStringList& payloads = {});
    // One line a payload, made from it by replacing `from` by `to`.
    void ReplaceFromPayloads(QStringList payloads, QChar from, QChar to,
                             const std::vector<bool>& checked);
    void Clear();

private:
    void setTicks(const std::vector<bool>& checked);

    QStringList m_lines;      // the lines as given; empty while they are made
    bool m_madeLines = false; // lines made from the payloads
    QChar m_from, m_to;
    std::vector<bool> m_checked;
    QStringList m_payloads; // empty, or one entry per line
};

class TJvCheckListBox : public QListView {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)
public:
    explicit TJvCheckListBox(QWidget* parent = nullptr);

    int Count() const;
    // The line at index; an index outside 0..Count()-1 raises EListError
    // "Index de liste hors limites (<index>)".
    QString Item(int index) const;
    QStringList Items() const;
    // The current line: Item(ItemIndex()); raises EListError "Index de
    // liste hors limites (-1)" when there is none (an empty list).
    QString CurrentItem() const;

    // The current line's index (the line with the focus rectangle, whether
    // highlighted or not), -1 when there is none. Setting it moves the
    // current line only: no highlight changes and userSelectionChanged is
    // not raised.
    int ItemIndex() const;
    void setItemIndex(int index);

    bool Checked(int index) const;
    void setChecked(int index, bool checked);
    bool Selected(int index) const;
    void setSelected(int index, bool selected);
    QList<int> SelectedRows() const;

    void Clear();
    // Appends a line, unticked and not highlighted.
    void Add(const QString& line);
    // Replaces every line at once: lines[i] ticked when checked[i] (missing
    // entries unticked), then highlights selectedRows in one batch. The
    // current line is then none.
    void SetItems(const QStringList& lines, const std::vector<bool>& checked,
                  const QList<int>& selectedRows = {});
    // The same, each line carrying the hidden string payloads[i] (missing
    // entries empty; an empty list gives no payloads).
    void SetItems(const QStringList& lines, const std::vector<bool>& checked,
                  const QList<int>& selectedRows, const QStringList& payloads);
    // The same with one line a payload, each line made from its payload
    // when it is asked for (shown, Item, CurrentItem, Items): the payload
    // with every `from` replaced by `to`. Only the payloads are kept.
    void SetItemsFromPayloads(QStringList payloads, QChar from, QChar to,
                              const std::vector<bool>& checked,
                              const QList<int>& selectedRows = {});
    // The hidden string of the line at index; empty when the line has none
    // (lines added by Add, or set without payloads). An index outside
    // 0..Count()-1 raises EListError as Item does.
    QString Payload(int index) const;
    // Highlights the rows in one batch; other highlights stay.
    void SelectRows(const QList<int>& rows);

    // Every row's height in pixels; 0 (the default) takes the font's line
    // height or the tick box's, whichever is taller.
    int ItemHeight() const { return m_itemHeight; }
    void setItemHeight(int height);
    int RowHeight() const;

    TCheckListModel* Model() const { return m_model; }

signals:
    // The user changed the current line or the highlight with the mouse or
    // the keyboard, or clicked a line, or moved with a navigation key.
    void userSelectionChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TCheckListDelegate;
    void checkIndex(int index) const;
    void contentChanged();
    int widestRow() const;

    TCheckListModel* m_model;
    int m_itemHeight = 0;
    quint64 m_changes = 0; // current line and highlight changes, all causes
    mutable int m_widestRow = -1;
    mutable bool m_widestDirty = true;
};
