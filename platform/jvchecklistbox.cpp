/*
 * Keeps lines, each with a tick and an optional payload string, and shows them in a
 * multi-selection list view. The model either stores its lines or makes them from the payloads by
 * swapping one character for another (m_madeLines); m_checked always has one entry per row. The
 * view wraps the model with accessors that throw EListError on a bad index. Its delegate gives
 * every row one height and the width of the widest line. The view counts current and selection
 * changes so that mouse and key handlers emit userSelectionChanged only for what the user did.
 */
#include "jvchecklistbox.h"

#include "sysutils.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

// ---- the model ----

int TCheckListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : Count();
}

int TCheckListModel::Count() const {
    return int(m_checked.size());
}

QString TCheckListModel::Line(int row) const {
    // Made lines are rebuilt from the payload on each call; for example, payload "a_b" with '_' to
    // ' ' shows as "a b".
    if (!m_madeLines)
        return m_lines[row];
    QString line = m_payloads[row];
    line.replace(m_from, m_to);
    return line;
}

qsizetype TCheckListModel::LineLength(int row) const {
    // The character swap keeps the length, so a made line is as long as its payload.
    return m_madeLines ? m_payloads[row].size() : m_lines[row].size();
}

QStringList TCheckListModel::Lines() const {
    if (!m_madeLines)
        return m_lines;
    QStringList lines;
    lines.reserve(Count());
    for (int row = 0; row < Count(); ++row)
        lines.append(Line(row));
    return lines;
}

QVariant TCheckListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Line(index.row());
    case Qt::CheckStateRole:
        // Rows are already checked above, so the unsigned index is in range.
        return m_checked[size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    case PayloadRole:
        return Payload(index.row());
    default:
        return {};
    }
}

bool TCheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only ticks can change: the text and payload are set through the list's own calls, and the
    // view has no edit triggers.
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= Count())
        return false;
    SetChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags TCheckListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

void TCheckListModel::SetChecked(int row, bool checked) {
    // The row must be in range; setData and TJvCheckListBox::setChecked check it. An unchanged
    // tick emits nothing.
    if (m_checked[size_t(row)] == checked)
        return;
    m_checked[size_t(row)] = checked;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

QString TCheckListModel::Payload(int row) const {
    // Range-checked because m_payloads stays empty when no payloads were given.
    return row >= 0 && row < m_payloads.size() ? m_payloads[row] : QString();
}

void TCheckListModel::Append(const QString& line) {
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    if (m_madeLines) {
        // A line of its own among made ones: every line is kept from now on.
        m_lines = Lines();
        m_madeLines = false;
    }
    m_lines.append(line);
    m_checked.push_back(false);
    // Payloads are either absent or one per row, so a new row gets an empty payload only when
    // others have them.
    if (!m_payloads.isEmpty())
        m_payloads.append(QString());
    endInsertRows();
}

void TCheckListModel::setTicks(const std::vector<bool>& checked) {
    // Only as many ticks as both sides hold are copied: 3 lines with 5 ticks take the first 3, and
    // 5 lines with 3 ticks leave the last 2 unticked.
    std::copy_n(checked.begin(), std::min(checked.size(), m_checked.size()), m_checked.begin());
}

void TCheckListModel::Replace(const QStringList& lines, const std::vector<bool>& checked,
                              const QStringList& payloads) {
    beginResetModel();
    m_madeLines = false;
    m_lines = lines;
    m_checked.assign(size_t(lines.size()), false);
    setTicks(checked);
    m_payloads.clear();
    if (!payloads.isEmpty()) {
        // Payloads are cut or padded to the line count: 3 lines with 1 payload give that payload,
        // "", "".
        m_payloads = payloads.mid(0, lines.size());
        while (m_payloads.size() < lines.size())
            m_payloads.append(QString());
    }
    endResetModel();
}

void TCheckListModel::ReplaceFromPayloads(QStringList payloads, QChar from, QChar to,
                                          const std::vector<bool>& checked) {
    beginResetModel();
    m_lines.clear();
    m_payloads = std::move(payloads);
    m_madeLines = true;
    m_from = from;
    m_to = to;
    m_checked.assign(size_t(m_payloads.size()), false);
    setTicks(checked);
    endResetModel();
}

void TCheckListModel::Clear() {
    // An empty list sends no reset, so contentChanged is not triggered for nothing.
    if (Count() == 0)
        return;
    beginResetModel();
    m_lines.clear();
    m_madeLines = false;
    m_checked.clear();
    m_payloads.clear();
    endResetModel();
}

// ---- the delegate: one row height; the width of the widest line ----

class TCheckListDelegate : public QStyledItemDelegate {
public:
    explicit TCheckListDelegate(TJvCheckListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    // With rows of one size the list asks for one size only; it is made
    // as wide as the widest line, so that no line is cut off.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int widest = m_list->widestRow();
        // While the list is empty, widestRow is -1, and the row asked about is measured instead.
        const QModelIndex sample = widest >= 0 ? index.model()->index(widest, 0) : index;
        QSize size = QStyledItemDelegate::sizeHint(option, sample);
        size.setHeight(m_list->RowHeight());
        return size;
    }

    // A press on a line's tick box is a press on the line: the line becomes
    // current and highlighted as on a click on its text (Shift and Ctrl
    // included), and the tick flips when the button is let go, as before.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // Returning false leaves the press to QListView's selection handling; the release still
        // reaches the base class, which flips the tick.
        if (event->type() == QEvent::MouseButtonPress)
            return false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    TJvCheckListBox* m_list;
};

// ---- the list ----

TJvCheckListBox::TJvCheckListBox(QWidget* parent)
    : QListView(parent), m_model(new TCheckListModel(this)) {
    setModel(m_model);
    setItemDelegate(new TCheckListDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setAcceptDrops(false);
    // m_changes counts current and selection changes; each user event handler compares it before
    // and after the base handler runs.
    const auto count = [this] { ++m_changes; };
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, count);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, count);
    // Only new or replaced text can change the widest line; tick changes do not, so dataChanged is
    // not connected.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TJvCheckListBox::contentChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TJvCheckListBox::contentChanged);
}

void TJvCheckListBox::checkIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
}

int TJvCheckListBox::Count() const {
    return m_model->Count();
}

QString TJvCheckListBox::Item(int index) const {
    checkIndex(index);
    return m_model->Line(index);
}

QStringList TJvCheckListBox::Items() const {
    return m_model->Lines();
}

QString TJvCheckListBox::CurrentItem() const {
    // Throws when there is no current row, since ItemIndex is then -1.
    return Item(ItemIndex());
}

int TJvCheckListBox::ItemIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TJvCheckListBox::setItemIndex(int index) {
    // An index out of range clears the current row; NoUpdate leaves the selection as it was.
    const QModelIndex at = index >= 0 && index < Count() ? m_model->index(index) : QModelIndex();
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    if (at.isValid())
        scrollTo(at);
}

bool TJvCheckListBox::Checked(int index) const {
    checkIndex(index);
    return m_model->Checked(index);
}

void TJvCheckListBox::setChecked(int index, bool checked) {
    checkIndex(index);
    m_model->SetChecked(index, checked);
}

bool TJvCheckListBox::Selected(int index) const {
    checkIndex(index);
    return selectionModel()->isSelected(m_model->index(index));
}

void TJvCheckListBox::setSelected(int index, bool selected) {
    checkIndex(index);
    selectionModel()->select(m_model->index(index), selected ? QItemSelectionModel::Select
                                                             : QItemSelectionModel::Deselect);
}

QList<int> TJvCheckListBox::SelectedRows() const {
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    // Ranges may come in any order, so the rows are sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TJvCheckListBox::Clear() {
    m_model->Clear();
}

void TJvCheckListBox::Add(const QString& line) {
    m_model->Append(line);
}

void TJvCheckListBox::SetItems(const QStringList& lines, const std::vector<bool>& checked,
                               const QList<int>& selectedRows) {
    m_model->Replace(lines, checked);
    // Replacing resets the model, which clears the selection before the given rows are selected.
    SelectRows(selectedRows);
}

void TJvCheckListBox::SetItems(const QStringList& lines, const std::vector<bool>& checked,
                               const QList<int>& selectedRows, const QStringList& payloads) {
    m_model->Replace(lines, checked, payloads);
    SelectRows(selectedRows);
}

void TJvCheckListBox::SetItemsFromPayloads(QStringList payloads, QChar from, QChar to,
                                           const std::vector<bool>& checked,
                                           const QList<int>& selectedRows) {
    m_model->ReplaceFromPayloads(std::move(payloads), from, to, checked);
    SelectRows(selectedRows);
}

QString TJvCheckListBox::Payload(int index) const {
    checkIndex(index);
    return m_model->Payload(index);
}

void TJvCheckListBox::SelectRows(const QList<int>& rows) {
    QList<int> sorted;
    sorted.reserve(rows.size());
    // Rows out of range are dropped; if none remain, nothing is selected.
    for (int row : rows)
        if (row >= 0 && row < Count())
            sorted.append(row);
    if (sorted.isEmpty())
        return;
    std::sort(sorted.begin(), sorted.end());
    // Runs of consecutive rows become one range each.
    QItemSelection selection;
    qsizetype first = 0;
    // Running i up to size closes the last run. For example, 5, 1, 2, 3, 7 sorts to 1, 2, 3, 5, 7
    // and gives the ranges 1..3, 5..5 and 7..7; a repeated row stays in its run.
    for (qsizetype i = 1; i <= sorted.size(); ++i) {
        if (i < sorted.size() && sorted[i] <= sorted[i - 1] + 1)
            continue;
        selection.append(
            QItemSelectionRange(m_model->index(sorted[first]), m_model->index(sorted[i - 1])));
        first = i;
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

void TJvCheckListBox::setItemHeight(int height) {
    // Zero or less means automatic: RowHeight then derives the height from the font and style.
    m_itemHeight = std::max(0, height);
    scheduleDelayedItemsLayout();
}

int TJvCheckListBox::RowHeight() const {
    if (m_itemHeight > 0)
        return m_itemHeight;
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // The taller of the text and the tick box, plus 2 pixels.
    return std::max(fontMetrics().height(), indicator) + 2;
}

void TJvCheckListBox::contentChanged() {
    m_widestDirty = true;
    // The delayed layout asks the delegate for its size again, which finds the widest row anew.
    scheduleDelayedItemsLayout();
}

int TJvCheckListBox::widestRow() const {
    // The result is cached until contentChanged marks it stale; the members it sets are changed
    // from a const method.
    if (!m_widestDirty)
        return m_widestRow;
    m_widestDirty = false;
    m_widestRow = -1;
    const int count = m_model->Count();
    if (count == 0)
        return m_widestRow;
    // Measuring every line would take too long on a large list: the longest
    // lines by character count are measured, and the widest of them wins.
    constexpr int candidates = 32;
    std::vector<std::pair<qsizetype, int>> byLength;
    byLength.reserve(size_t(count));
    for (int row = 0; row < count; ++row)
        byLength.emplace_back(m_model->LineLength(row), row);
    const auto top = byLength.begin() + std::min(candidates, count);
    // Only the first min(32, count) entries are ordered, longest first; the rest stay unsorted.
    std::partial_sort(byLength.begin(), top, byLength.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    const QFontMetrics metrics = fontMetrics();
    int widest = -1;
    for (auto it = byLength.begin(); it != top; ++it) {
        const int width = metrics.horizontalAdvance(m_model->Line(it->second));
        if (width > widest) {
            widest = width;
            m_widestRow = it->second;
        }
    }
    return m_widestRow;
}

// ---- what the user does ----

void TJvCheckListBox::mousePressEvent(QMouseEvent* event) {
    const quint64 before = m_changes;
    const bool onLine = indexAt(event->position().toPoint()).isValid();
    QListView::mousePressEvent(event);
    // A left click on a line reports even when nothing changed, so clicking the current line again
    // still notifies.
    if (m_changes != before || (onLine && event->button() == Qt::LeftButton))
        emit userSelectionChanged();
}

void TJvCheckListBox::mouseMoveEvent(QMouseEvent* event) {
    const quint64 before = m_changes;
    QListView::mouseMoveEvent(event);
    if (m_changes != before)
        emit userSelectionChanged();
}

void TJvCheckListBox::mouseReleaseEvent(QMouseEvent* event) {
    const quint64 before = m_changes;
    QListView::mouseReleaseEvent(event);
    if (m_changes != before)
        emit userSelectionChanged();
}

void TJvCheckListBox::keyPressEvent(QKeyEvent* event) {
    const quint64 before = m_changes;
    QListView::keyPressEvent(event);
    bool navigation = false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Navigation keys report even when the current row does not move (Down on the last line),
        // as long as the list has rows.
        navigation = Count() > 0;
        break;
    default:
        break;
    }
    if (m_changes != before || navigation)
        emit userSelectionChanged();
}
