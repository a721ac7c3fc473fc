#include "widgets/DataGridWidget.h"

#include "data/Database.h"
#include "data/TextRules.h"
#include "widgets/FormWidget.h"
#include "widgets/RowTableModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

QString ValueTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ValueText(value); // no digit grouping, no exponent
    default:
        return QStyledItemDelegate::displayText(value, locale);
    }
}

DataGridWidget::DataGridWidget(QWidget *parent)
    : QTableView(parent), m_model(new RowTableModel(this))
{
    setModel(m_model);
    setItemDelegate(new ValueTextDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { emit rowActivated(index.row()); });
}

void DataGridWidget::keyPressEvent(QKeyEvent *event)
{
    // Enter on a row picks it, as a double-click does.
    if (IsEnterKey(event) && currentIndex().isValid()) {
        event->accept();
        emit rowActivated(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

DataGridWidget::~DataGridWidget()
{
    m_model->clear(); // the select goes before its connection
}

void DataGridWidget::setSource(Database &db, const QuerySource &source)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未打开"));
    const QuerySource wanted = source; // `source` may be m_source itself
    std::unique_ptr<ReadConnection> fresh;
    if (!m_connection || !m_connection->reads(db))
        fresh = std::make_unique<ReadConnection>(db);
    // A server connection runs one select at a time: the one shown so far
    // is let go first.
    if (!fresh && m_connection->isServer()) {
        m_model->clear();
        m_source = QuerySource();
    }
    // A select that does not prepare leaves the rows shown as they are.
    auto reader = std::make_unique<RowReader>(fresh ? *fresh : *m_connection, wanted);
    // The select shown so far is let go before the new one runs: while it
    // lives, its connection keeps seeing the database as it was.
    m_model->clear();
    m_source = QuerySource();
    if (fresh)
        m_connection = std::move(fresh);
    m_model->setReader(std::move(reader));
    m_source = wanted;
    fitColumns();
    if (m_model->rowCount() > 0)
        selectRow(0);
}

void DataGridWidget::refresh(Database &db)
{
    if (m_source.isEmpty())
        return;
    const int row = currentIndex().row();
    setSource(db, m_source);
    if (row >= 0) {
        while (row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
        if (row < m_model->rowCount())
            selectRow(row);
    }
}

void DataGridWidget::clearRows()
{
    m_model->clear();
    m_source = QuerySource();
}

int DataGridWidget::rowCount() const
{
    return m_model->rowCount();
}

int DataGridWidget::totalRowCount()
{
    m_model->fetchAll();
    return m_model->rowCount();
}

bool DataGridWidget::hasCurrentRow() const
{
    return currentIndex().isValid() && currentIndex().row() < m_model->rowCount();
}

int DataGridWidget::columnOf(const QString &title) const
{
    return m_model->columnOf(title);
}

QVariant DataGridWidget::value(int row, const QString &title) const
{
    const int column = columnOf(title);
    if (row < 0 || row >= m_model->rowCount() || column < 0)
        return QVariant();
    return m_model->rows().value(row, column);
}

QVariant DataGridWidget::currentValue(const QString &title) const
{
    if (!hasCurrentRow())
        return QVariant();
    return value(currentIndex().row(), title);
}

QStringList DataGridWidget::titles() const
{
    return m_model->titles();
}

void DataGridWidget::setColumnWidths(const QList<int> &widths)
{
    m_leastWidths = widths;
    fitColumns();
}

int DataGridWidget::textRoom(int width) const
{
    // The item delegate keeps the focus frame's margin and one pixel on
    // either side of the text; the grid line takes one more.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return width - 2 * margin - 1;
}

void DataGridWidget::fitColumns()
{
    // Only the rows read so far (the first page after a select) are
    // measured: the cost stays that of one page whatever the list's length.
    const QFontMetrics metrics(font());
    const RowColumns &rows = m_model->rows();
    const int rowsRead = std::min(m_model->rowCount(), int(RowTableModel::PageRows));
    const int slack = width() - textRoom(width()) + 2; // rounding of the text's advance
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int least =
            c < m_leastWidths.size() ? m_leastWidths[c] : horizontalHeader()->defaultSectionSize();
        if (least <= 0) {
            setColumnWidth(c, least);
            continue;
        }
        int widest = 0;
        for (int r = 0; r < rowsRead; ++r) {
            const QString text = ValueText(rows.value(r, c));
            if (!text.isEmpty())
                widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        const int values = std::min(widest, int(FittedValueWidth)) + slack;
        setColumnWidth(c, std::max({least, values, horizontalHeader()->sectionSizeHint(c)}));
    }
}
