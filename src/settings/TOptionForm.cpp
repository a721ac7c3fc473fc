/*
 * Runs the settings dialog. Six pages edit lookup tables in place through TOptionListPage:
 * operators, shop assistants, shops, brands, categories and discounts. The basic, print and backup
 * pages each gather their boxes into a form struct when their 确定 button is pressed, then pass it
 * to SettingsStore, which checks it, writes it and updates the session. Each time the program
 * shows the dialog, FormShow fills every page from the session's settings, lets the stored
 * settings row override a few boxes, and loads the lists. Hiding the dialog saves any list row
 * still being typed. When till values are kept in the till's ini file, extra boxes appear and the
 * chosen store is written there.
 */
#include "settings/TOptionForm.h"

#include "backup/AutoBackup.h"
#include "data/Lookups.h"
#include "members/MemberLedger.h"
#include "printing/ReceiptPrinter.h"
#include "settings/SettingsStore.h"
#include "settings/TFrmLedgerCheck.h"
#include "settings/TillSettings.h"
#include "widgets/BusyCursor.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"
#include "widgets/NavigatorBarWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// One visible grid column: the table field, its header title and its width in pixels.
struct ListColumn {
    const char *field;
    const char *title;
    int width;
};

// Everything one list page needs: the object names of its grid and navigator, its table, its key
// column, the text placed after ORDER BY, and the columns shown, in display order.
struct ListDefinition {
    const char *grid;
    const char *navigator;
    const char *table;
    const char *key;   // the id column: numbered by the database, not typed
    const char *order; // the grid's order
    QList<ListColumn> columns;
};

// The six definitions are built once and returned by reference, so the references that pages keep
// in m_def stay valid. Their order fixes the indices used elsewhere: 0 operators, 1 shop
// assistants, 2 shops, 3 brands, 4 categories, 5 discounts.
const QList<ListDefinition> &listDefinitions()
{
    static const QList<ListDefinition> lists = {
        {"DBGrid1",
         "DBNavigator1",
         "admin",
         "Admin_ID",
         "Admin_ID",
         {{"Admin_ID", "序号", 100},
          {"Admin_Name", "操作员", 120},
          {"Admin_Pwd", "密码", 120},
          {"Admin_Group", "权限", 80}}},
        {"DBGrid2",
         "DBNavigator2",
         "SL_DaoGou",
         "DaoGouID",
         "DaoGouID",
         {{"DaoGouID", "序号", 100}, {"DaoGouName", "姓名", 280}}},
        {"DBGrid3",
         "DBNavigator3",
         "SL_Store",
         "StoreID",
         "StoreID",
         {{"StoreID", "序号", 120}, {"StoreName", "店名", 280}}},
        {"DBGrid4",
         "DBNavigator4",
         "SL_Brand",
         "BrandID",
         "BrandID",
         {{"BrandID", "序号", 120}, {"BrandName", "品牌", 260}}},
        {"DBGrid5",
         "DBNavigator5",
         "SL_ProSort",
         "ProSortID",
         "ProSortID",
         {{"ProSortID", "序号", 120}, {"ProSortName", "分类", 280}}},
        {"DBGrid6",
         "DBNavigator6",
         "SL_Zhekou",
         "ZhekouID",
         "zhekouOrder, ZhekouID",
         {{"ZhekouID", "序号", 120},
          {"ZhekouValue", "折扣", 120},
          {"ZhekouSelected", "默认折扣", 120}}},
    };
    return lists;
}

// One table edited in place: its id column is read-only and the rows come
// in the list's fixed order.
class ListModel : public QSqlTableModel
{
public:
    ListModel(QObject *parent, const QSqlDatabase &db, const QString &key, const QString &order)
        : QSqlTableModel(parent, db), m_key(key), m_order(order)
    {
    }

    // The key column is looked up by name on each call. Its cells lose ItemIsEditable, so neither
    // typing nor editRow can open an editor there.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QSqlTableModel::flags(index);
        if (index.column() == fieldIndex(m_key))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // A cleared cell holds the empty text: the list columns are NOT NULL.
        if (role == Qt::EditRole && value.typeId() == QMetaType::QString && value.isNull())
            return QSqlTableModel::setData(index, QStringLiteral(""), role);
        return QSqlTableModel::setData(index, value, role);
    }

protected:
    // select() builds its query with this clause. m_order is used as written, so the discount
    // list's query ends with "ORDER BY zhekouOrder, ZhekouID".
    QString orderByClause() const override { return QStringLiteral("ORDER BY ") + m_order; }

private:
    QString m_key;
    QString m_order;
};

// Remembers the cell editor it made, so that the grid can commit or drop it.
class ListDelegate : public ValueTextDelegate
{
public:
    using ValueTextDelegate::ValueTextDelegate;

    // The editor comes from QStyledItemDelegate and is remembered in m_editor, so that
    // ListGrid::finishEditing can reach it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_editor = editor;
        return editor;
    }

    // The pointer is cleared only when the editor being destroyed is the remembered one, so
    // destroying an older editor does not forget a newer one.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (m_editor == editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // A QPointer becomes null once the editor widget is deleted, so finishEditing never uses a
    // deleted editor. It is mutable because the delegate's editor methods are const.
    mutable QPointer<QWidget> m_editor;
};

// A grid whose open cell editor can be committed or dropped from outside,
// as the navigator's buttons need.
class ListGrid : public QTableView
{
public:
    explicit ListGrid(QWidget *parent) : QTableView(parent), m_delegate(new ListDelegate(this))
    {
        setItemDelegate(m_delegate);
    }

    // With keep set, commitData writes the editor's text into the model, where it stays as an
    // unsaved change until post submits it. Without keep, the text is dropped. Nothing happens
    // unless the view is editing and an editor is remembered.
    void finishEditing(bool keep)
    {
        QWidget *editor = m_delegate->m_editor;
        if (state() != QAbstractItemView::EditingState || !editor)
            return;
        if (keep)
            commitData(editor);
        // NoHint closes the editor without moving to another cell and without opening a new
        // editor.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

private:
    ListDelegate *m_delegate;
};

} // namespace

// One list page: the grid over its table and the navigator bar (first,
// prior, next, last, insert, edit, post, cancel, refresh; no delete). As with
// a data-aware grid, moving to another row saves the row left, and so do the
// navigator's moves, insert and refresh.
class TOptionListPage : public QWidget
{
public:
    // The navigator runs post before each of its moves. Insert, edit, post, cancel and refresh are
    // handled by this page's own methods.
    TOptionListPage(AppContext &ctx, const ListDefinition &def, QWidget *parent)
        : QWidget(parent), m_ctx(ctx), m_def(def)
    {
        grid = new ListGrid(this);
        grid->setObjectName(QString::fromLatin1(def.grid));
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        grid->verticalHeader()->setDefaultSectionSize(22);
        grid->verticalHeader()->setFixedWidth(24);
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        grid->horizontalHeader()->setHighlightSections(false);

        navigator = new NavigatorBar(NavigatorEditing, NavigatorBar::Look::Captions, this);
        navigator->setObjectName(QString::fromLatin1(def.navigator));
        // Every move saves the row being typed first; a row that cannot be
        // saved keeps the grid where it is.
        navigator->setBeforeMove([this] { return post(); });
        connect(navigator, &NavigatorBar::insertClicked, this, [this] { insertRow(); });
        connect(navigator, &NavigatorBar::editClicked, this, [this] { editRow(); });
        connect(navigator, &NavigatorBar::postClicked, this, [this] { post(); });
        connect(navigator, &NavigatorBar::cancelClicked, this, [this] { cancel(); });
        connect(navigator, &NavigatorBar::refreshClicked, this, [this] { refresh(); });

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(6);
        layout->addWidget(navigator, 0, Qt::AlignLeft);
        layout->addWidget(grid, 1);
    }

    // Opens the table afresh; unsaved typing is dropped. Throws DbError.
    void load()
    {
        // The model, the column layout and the row-change handler are set up on the first load
        // only. Later loads just run select again.
        if (!m_model) {
            m_model = new ListModel(this, m_ctx.db.handle(), QString::fromLatin1(m_def.key),
                                    QString::fromLatin1(m_def.order));
            // With manual submit, typed values stay in the model until post calls submitAll inside
            // a transaction. cancel's revertAll throws them away.
            m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
            m_model->setTable(QString::fromLatin1(m_def.table));
            // If setTable fails, for example because the table is missing, the error is thrown
            // before the grid is given the model.
            if (m_model->lastError().isValid())
                throw DbError(m_model->lastError());
            grid->setModel(m_model);
            navigator->setView(grid);
            connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this](const QModelIndex &, const QModelIndex &previous) {
                        // m_busy is set while the page itself moves the current row (select,
                        // revert, restore, insert, edit). So only a user's move away from a row
                        // with unsaved changes leads to a save.
                        if (m_busy || !previous.isValid() || !m_model->isDirty(previous))
                            return;
                        // Save the row just left once the click that left it is over.
                        QTimer::singleShot(0, this, [this] { post(); });
                    });
            QHeaderView *header = grid->horizontalHeader();
            // All fields are hidden first, and then only the list's own columns are shown, so any
            // other columns of the table stay out of sight.
            for (int c = 0; c < m_model->columnCount(); ++c)
                grid->setColumnHidden(c, true);
            for (int i = 0; i < m_def.columns.size(); ++i) {
                const ListColumn &column = m_def.columns[i];
                const int c = m_model->fieldIndex(QString::fromLatin1(column.field));
                // A listed field that the table lacks is skipped rather than shown as an empty
                // column.
                if (c < 0)
                    continue;
                m_model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(column.title));
                grid->setColumnHidden(c, false);
                // moveSection puts the field at visual position i, so the columns appear in the
                // definition's order rather than the table's. For example, ZhekouSelected ends up
                // third.
                header->moveSection(header->visualIndex(c), i);
                grid->setColumnWidth(c, column.width);
            }
        }
        // An open editor is dropped first, so its text cannot be written into the freshly selected
        // rows.
        grid->finishEditing(false);
        m_insertRow = -1;
        m_busy = true;
        const bool ok = m_model->select();
        m_busy = false;
        if (!ok)
            throw DbError(m_model->lastError());
        // The page starts on the first row, in the first column that can be typed into. An empty
        // table leaves no current cell.
        if (m_model->rowCount() > 0)
            grid->setCurrentIndex(m_model->index(0, firstEditableColumn()));
        navigator->updateButtons();
    }

    // Saves the row being typed; false (the error shown) when it cannot be saved.
    bool post()
    {
        // A page that was never loaded has nothing to save. It counts as saved, so closing the
        // dialog and moving still go ahead.
        if (!m_model)
            return true;
        // The open editor is committed first, so text typed into a cell the user has not left yet
        // counts towards isDirty.
        grid->finishEditing(true);
        if (!m_model->isDirty())
            return true;
        // m_insertRow is at least 0 only while a row added by insertRow has not been saved.
        if (m_insertRow >= 0 && !insertTyped()) {
            // Nothing was typed into the new row: it is dropped, not saved empty.
            cancel();
            return true;
        }
        // The position is taken before submitAll, because a successful submitAll under manual
        // submit fills the model again and resets the current index.
        const QModelIndex at = grid->currentIndex();
        const bool inserting = m_insertRow >= 0;
        qint64 newId = 0;
        m_busy = true;
        // commit is reached only after submitAll succeeded and, for a new row, its id was read. If
        // anything fails, saved is false and the unsaved changes stay in the model, so the user
        // can correct them.
        const bool saved = Guarded(m_ctx.prompter, [&] {
            Transaction transaction(m_ctx.db);
            if (!m_model->submitAll())
                throw DbError(m_model->lastError());
            // The key is numbered by the database, so the new row's id has to be read back before
            // its row can be found again.
            if (inserting)
                newId =
                    m_ctx.db.lastInsertedId(m_model->tableName(), QString::fromLatin1(m_def.key));
            transaction.commit();
        });
        m_busy = false;
        if (!saved)
            return false;
        m_insertRow = -1;
        int row = at.row();
        // After the model is filled again, the new row sits wherever ORDER BY puts it. For
        // example, a discount with a low zhekouOrder is not at the end, so it is found by its id.
        if (inserting)
            row = rowOfId(newId);
        restore(row, at.column());
        return true;
    }

    // revertAll drops every unsaved change, including an inserted row that was never saved. The
    // cursor then goes back near where it was.
    void cancel()
    {
        if (!m_model)
            return;
        const QModelIndex at = grid->currentIndex();
        grid->finishEditing(false);
        m_busy = true;
        m_model->revertAll();
        m_busy = false;
        m_insertRow = -1;
        restore(at.row(), at.column());
    }

    QSqlTableModel *model() const { return m_model; }

    ListGrid *grid;
    NavigatorBar *navigator;

private:
    // Returns the first listed column that is not the key, for example Admin_Name for operators.
    // Returns 0 if every listed column were the key.
    int firstEditableColumn() const
    {
        for (const ListColumn &column : m_def.columns) {
            if (qstrcmp(column.field, m_def.key) != 0)
                return m_model->fieldIndex(QString::fromLatin1(column.field));
        }
        return 0;
    }

    // QSqlTableModel loads rows in batches, so without this rowCount may only cover the rows
    // fetched so far. Both appending at the end and searching by id need every row.
    void fetchAll()
    {
        while (m_model->canFetchMore())
            m_model->fetchMore();
    }

    // Whether anything was typed into the inserted row (an editor opened and
    // left empty does not count).
    bool insertTyped() const
    {
        const QSqlRecord rec = m_model->record(m_insertRow);
        for (int i = 0; i < rec.count(); ++i)
            if (rec.isGenerated(i) && !rec.value(i).toString().isEmpty())
                return true;
        return false;
    }

    // Searches every row for the saved id. If it is not found, the last row is used.
    int rowOfId(qint64 id)
    {
        fetchAll();
        const int key = m_model->fieldIndex(QString::fromLatin1(m_def.key));
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_model->index(r, key).data().toLongLong() == id)
                return r;
        return m_model->rowCount() - 1;
    }

    // An empty model gets only the button update. Otherwise the cell is brought back in range. For
    // example, a row of -1 from an invalid index becomes 0, a row of 7 in a 5-row model becomes 4,
    // and a hidden or negative column becomes the first editable one.
    void restore(int row, int column)
    {
        if (m_model->rowCount() == 0) {
            navigator->updateButtons();
            return;
        }
        if (column < 0 || grid->isColumnHidden(column))
            column = firstEditableColumn();
        row = std::clamp(row, 0, m_model->rowCount() - 1);
        m_busy = true;
        grid->setCurrentIndex(m_model->index(row, column));
        m_busy = false;
        grid->scrollTo(grid->currentIndex());
        navigator->updateButtons();
    }

    // The row being typed is saved first, and if that fails nothing is inserted. The new row is
    // appended after all rows are fetched, so it becomes the last row, and editing starts at once
    // in its first editable column.
    void insertRow()
    {
        if (!m_model || !post())
            return;
        fetchAll();
        const int row = m_model->rowCount();
        m_busy = true;
        m_model->insertRow(row);
        m_insertRow = row;
        const QModelIndex cell = m_model->index(row, firstEditableColumn());
        grid->setCurrentIndex(cell);
        m_busy = false;
        grid->scrollTo(cell);
        grid->setFocus();
        grid->edit(cell);
        navigator->updateButtons();
    }

    // If the current cell is the read-only key, editing moves to the same row's first editable
    // column. With no current cell, it starts at row 0.
    void editRow()
    {
        if (!m_model || m_model->rowCount() == 0)
            return;
        QModelIndex cell = grid->currentIndex();
        if (!cell.isValid())
            cell = m_model->index(0, firstEditableColumn());
        else if (!(m_model->flags(cell) & Qt::ItemIsEditable))
            cell = m_model->index(cell.row(), firstEditableColumn());
        m_busy = true;
        grid->setCurrentIndex(cell);
        m_busy = false;
        grid->setFocus();
        grid->edit(cell);
    }

    // Saves first, then reselects and keeps the position. Here a failed select shows its message
    // instead of throwing, because this runs straight from a navigator button.
    void refresh()
    {
        if (!m_model || !post())
            return;
        const QModelIndex at = grid->currentIndex();
        m_busy = true;
        const bool ok = m_model->select();
        m_busy = false;
        if (!ok) {
            m_ctx.prompter.error(DbError(m_model->lastError()).text());
            return;
        }
        restore(at.row(), at.column());
    }

    AppContext &m_ctx;
    const ListDefinition &m_def;
    ListModel *m_model = nullptr;
    // The row index of the inserted row that has not been saved yet, or -1 when there is none.
    int m_insertRow = -1;
    // True while the page changes the current row itself, so the currentRowChanged handler does
    // not save.
    bool m_busy = false;
};

namespace
{

QRadioButton *radio(const char *name, const QString &caption, QWidget *parent)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// maxLength caps how many characters can be typed into the box.
QLineEdit *lineEdit(const char *name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A grey explanatory line beside or under a box.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #666"));
    return l;
}

// Tab indices in the page list built in the constructor: 基本设置 is the sixth tab and 打印设置 the
// eighth. These numbers must change whenever that list's order changes.
constexpr int BasicPage = 5;
constexpr int PrintPage = 7;

} // namespace

TOptionForm::TOptionForm(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("TOptionForm"));
    setWindowTitle(QStringLiteral("设置"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Every page's tab in sight: the dialog is as wide as the tabs need.
    PageControl1->setUsesScrollButtons(false);
    const QStringList listTitles = {QStringLiteral("操作员管理"), QStringLiteral("导购管理"),
                                    QStringLiteral("店名管理"),   QStringLiteral("品牌管理"),
                                    QStringLiteral("分类管理"),   QStringLiteral("折扣管理")};
    QList<QWidget *> listPages;
    // One page per definition. m_lists keeps the definitions' order, so m_lists[i] edits
    // listDefinitions()[i].
    for (int i = 0; i < listDefinitions().size(); ++i) {
        auto *page = new TOptionListPage(ctx, listDefinitions()[i], PageControl1);
        m_lists << page;
        listPages << page;
    }
    // The operators' tab wraps the list page together with the permission hint. m_lists[0] still
    // points at the list page itself; only the tab uses the wrapper.
    auto *operators = new QWidget(PageControl1);
    {
        auto *layout = new QVBoxLayout(operators);
        layout->setContentsMargins(0, 0, 0, 8);
        layout->addWidget(m_lists[0], 1);
        auto *hint = note(QStringLiteral("注：操作员权限，99为管理员，1为销售员"), operators);
        hint->setObjectName(QStringLiteral("Label20"));
        hint->setContentsMargins(8, 0, 8, 0);
        layout->addWidget(hint);
    }
    listPages[0] = operators;

    // This order sets both the tab order and the TabSheet1 to TabSheet9 names: five lists, the
    // basic page, the discounts list, print and backup.
    const QList<QPair<QWidget *, QString>> pages = {
        {listPages[0], listTitles[0]},
        {listPages[1], listTitles[1]},
        {listPages[2], listTitles[2]},
        {listPages[3], listTitles[3]},
        {listPages[4], listTitles[4]},
        {buildBasicPage(), QStringLiteral("基本设置")},
        {listPages[5], listTitles[5]},
        {buildPrintPage(), QStringLiteral("打印设置")},
        {buildBackupPage(), QStringLiteral("备份设置")},
    };
    for (int i = 0; i < pages.size(); ++i) {
        pages[i].first->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PageControl1->addTab(pages[i].first, pages[i].second);
    }
    // The dialog opens on the print page. The dialog is not visible yet at this point, so the
    // currentChanged handler does nothing.
    PageControl1->setCurrentIndex(PrintPage);

    DBGrid1 = m_lists[0]->grid;
    DBGrid2 = m_lists[1]->grid;
    DBGrid3 = m_lists[2]->grid;
    DBGrid4 = m_lists[3]->grid;
    DBGrid5 = m_lists[4]->grid;
    DBGrid6 = m_lists[5]->grid;

    btnCheckLedger = new QPushButton(QStringLiteral("账目核对"), this);
    btnCheckLedger->setObjectName(QStringLiteral("btnCheckLedger"));
    // Without auto-default, pressing Enter in a box of the dialog does not start the ledger check.
    btnCheckLedger->setAutoDefault(false);
    btnCheckLedger->setToolTip(
        QStringLiteral("核对每位会员的储值、积分、累计消费和计次剩余次数是否与账户流水相符"));
    auto *tools = new QHBoxLayout;
    tools->addWidget(btnCheckLedger);
    tools->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(PageControl1);
    layout->addLayout(tools);
    resize(660, 550);

    // Switching to the basic page reloads the scan mode from the stored row. isVisible skips
    // changes made while the dialog is hidden, such as the setCurrentIndex during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == BasicPage && isVisible())
            BasicPageShow();
    });
    connect(btnCheckLedger, &QPushButton::clicked, this, &TOptionForm::btnCheckLedgerClick);
}

TOptionForm::~TOptionForm() = default;

QWidget *TOptionForm::buildBasicPage()
{
    auto *page = new QWidget(PageControl1);

    // The threshold and points boxes take at most 5 characters each. SettingsStore checks them
    // when they are saved.
    Edit1 = lineEdit("Edit1", 5, page);
    Edit1->setToolTip(QStringLiteral("最低积分，低于此积分不能兑分。"));
    Edit2 = lineEdit("Edit2", 5, page);
    edtFloatNum = lineEdit("edtFloatNum", 1, page);
    edtFloatNum->setText(QStringLiteral("2"));
    // Only the keys 0, 1 and 2 (and editing keys) reach the box.
    edtFloatNum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-2]?")), edtFloatNum));
    // The large-amount box takes up to 17 characters. Its value is checked when it is saved.
    edtLargeAmount = lineEdit("edtLargeAmount", 17, page);
    for (QLineEdit *e : {Edit1, Edit2, edtFloatNum, edtLargeAmount})
        e->setFixedWidth(90);

    auto *numbers = new QGridLayout;
    numbers->setHorizontalSpacing(8);
    numbers->addWidget(caption(QStringLiteral("兑分设置："), page), 0, 0);
    numbers->addWidget(Edit1, 0, 1);
    numbers->addWidget(note(QStringLiteral("最低积分，低于此积分不能兑分。"), page), 0, 2);
    numbers->addWidget(caption(QStringLiteral("积分设置："), page), 1, 0);
    numbers->addWidget(Edit2, 1, 1);
    numbers->addWidget(note(QStringLiteral("消费100元，积多少分。"), page), 1, 2);
    numbers->addWidget(caption(QStringLiteral("保留小数位："), page), 2, 0);
    numbers->addWidget(edtFloatNum, 2, 1);
    numbers->addWidget(note(QStringLiteral("折后价保留的小数位数（0、1或2）。"), page), 2, 2);
    numbers->addWidget(caption(QStringLiteral("大额确认："), page), 3, 0);
    numbers->addWidget(edtLargeAmount, 3, 1);
    numbers->addWidget(
        note(QStringLiteral("充值、计次交费或折扣价达到此金额时，需再次确认。"), page), 3, 2);
    numbers->setColumnStretch(2, 1);

    auto *pointsGroup = new QGroupBox(QStringLiteral("   积分修改   "), page);
    pointsGroup->setObjectName(QStringLiteral("GroupBox1"));
    RadioButton1 = radio("RadioButton1", QStringLiteral("可以修改"), pointsGroup);
    RadioButton2 = radio("RadioButton2", QStringLiteral("不可修改"), pointsGroup);
    auto *pointsLayout = new QHBoxLayout(pointsGroup);
    pointsLayout->addWidget(RadioButton1);
    pointsLayout->addWidget(RadioButton2);
    auto *amountGroup = new QGroupBox(QStringLiteral(" 销售金额修改 "), page);
    amountGroup->setObjectName(QStringLiteral("GroupBox2"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("可以修改"), amountGroup);
    RadioButton4 = radio("RadioButton4", QStringLiteral("不可修改"), amountGroup);
    auto *amountLayout = new QHBoxLayout(amountGroup);
    amountLayout->addWidget(RadioButton3);
    amountLayout->addWidget(RadioButton4);
    auto *groups = new QHBoxLayout;
    groups->addWidget(pointsGroup);
    groups->addWidget(amountGroup);

    CheckBox2 = new QCheckBox(
        QStringLiteral("消费时，启用扫码功能。（需要先把所有产品信息录入到数据库）"), page);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    GroupBox6 = new QGroupBox(QStringLiteral("功能选项"), page);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    rbSingle = radio("rbSingle", QStringLiteral("独立软件"), GroupBox6);
    rbTwoFunc = radio("rbTwoFunc", QStringLiteral("做为进销存软件前台"), GroupBox6);
    rbOtherFunc = radio("rbOtherFunc", QStringLiteral("做为第三方软件前台"), GroupBox6);
    rbSingle->setChecked(true);
    edtHostDbPath = lineEdit("edtHostDbPath", 260, GroupBox6);
    btnHostDbPath = new QPushButton(QStringLiteral(" 浏览 "), GroupBox6);
    btnHostDbPath->setObjectName(QStringLiteral("btnHostDbPath"));
    btnHostDbPath->setAutoDefault(false);
    auto *modes = new QGridLayout(GroupBox6);
    modes->addWidget(rbSingle, 0, 0);
    modes->addWidget(rbTwoFunc, 0, 1);
    modes->addWidget(rbOtherFunc, 0, 2);
    auto *host = new QHBoxLayout;
    host->addWidget(new QLabel(QStringLiteral("第三方软件数据库："), GroupBox6));
    host->addWidget(edtHostDbPath, 1);
    host->addWidget(btnHostDbPath);
    modes->addLayout(host, 1, 0, 1, 3);

    chk_EnabledCardPwd = new QCheckBox(QStringLiteral("是否启用卡密码"), page);
    chk_EnabledCardPwd->setObjectName(QStringLiteral("chk_EnabledCardPwd"));

    gbTill = new QGroupBox(QStringLiteral("本机设置（只对这台收银机有效）"), page);
    gbTill->setObjectName(QStringLiteral("gbTill"));
    cbTillStore = new QComboBox(gbTill);
    cbTillStore->setObjectName(QStringLiteral("cbTillStore"));
    cbTillStore->setMinimumWidth(180);
    auto *tillNote =
        new QLabel(QStringLiteral("数据库在服务器上，多台收银机共用。扫码功能、功能选项、"
                                  "所在门店和小票打印机是本机自己的设置，保存在本机的 "
                                  "memberpos.ini 中；其他设置全店共用。"),
                   gbTill);
    tillNote->setWordWrap(true);
    tillNote->setStyleSheet(QStringLiteral("color: #666"));
    auto *tillLayout = new QGridLayout(gbTill);
    tillLayout->addWidget(MakeCaption(QStringLiteral("本机所在门店："), cbTillStore, gbTill), 0, 0);
    tillLayout->addWidget(cbTillStore, 0, 1);
    tillLayout->setColumnStretch(2, 1);
    tillLayout->addWidget(tillNote, 1, 0, 1, 3);
    // Stays hidden until FormShow finds that this till keeps its own values in its ini file.
    gbTill->setVisible(false);

    BitBtn1 = new QPushButton(QStringLiteral("   确   定   "), page);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(numbers);
    layout->addLayout(groups);
    layout->addWidget(CheckBox2);
    layout->addWidget(GroupBox6);
    layout->addWidget(chk_EnabledCardPwd);
    layout->addWidget(gbTill);
    layout->addStretch();
    layout->addLayout(buttons);

    // The host database path and its browse button are usable only in 第三方 mode. Running the
    // function once sets their state for the starting choice, 独立软件, which disables them.
    const auto hostEnabled = [this] {
        edtHostDbPath->setEnabled(rbOtherFunc->isChecked());
        btnHostDbPath->setEnabled(rbOtherFunc->isChecked());
    };
    connect(rbOtherFunc, &QRadioButton::toggled, this, hostEnabled);
    hostEnabled();
    // clicked fires only on a user's click, not on setChecked, so showMode can show the stored
    // mode without CheckBox2Click resetting it to 独立软件.
    connect(CheckBox2, &QCheckBox::clicked, this, &TOptionForm::CheckBox2Click);
    connect(btnHostDbPath, &QPushButton::clicked, this, &TOptionForm::btnHostDbPathClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TOptionForm::BitBtn1Click);
    return page;
}

QWidget *TOptionForm::buildPrintPage()
{
    auto *page = new QWidget(PageControl1);

    CheckBox1 = new QCheckBox(QStringLiteral("消费收款后，自动打印小票"), page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label13 = new QLabel(QStringLiteral("默认打印份数："), page);
    Label13->setObjectName(QStringLiteral("Label13"));
    edt_PrintCount = lineEdit("edt_PrintCount", 3, page);
    edt_PrintCount->setText(QStringLiteral("1"));
    edt_PrintCount->setFixedWidth(60);
    // Digits and editing keys only; an empty box or 0 becomes 1 again.
    edt_PrintCount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}")), edt_PrintCount));
    // Backspacing over "5" gives an empty box, which becomes "1". Typing "00" is also turned into
    // "1". The setText here raises textChanged again with "1", which passes and stops there.
    connect(edt_PrintCount, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() || text.toInt() <= 0)
            edt_PrintCount->setText(QStringLiteral("1"));
    });
    auto *printRow = new QHBoxLayout;
    printRow->addWidget(CheckBox1);
    printRow->addSpacing(24);
    printRow->addWidget(Label13);
    printRow->addWidget(edt_PrintCount);
    printRow->addStretch();

    auto *widthGroup = new QGroupBox(QStringLiteral("打印纸宽度"), page);
    widthGroup->setObjectName(QStringLiteral("GroupBox7"));
    RadioButton5 = radio("RadioButton5", QStringLiteral("58 mm"), widthGroup);
    RadioButton6 = radio("RadioButton6", QStringLiteral("80 mm"), widthGroup);
    // 58 mm, 打印机 and 系统打印机 are the starting choices until FormShow shows the session's values.
    RadioButton5->setChecked(true);
    auto *widthLayout = new QHBoxLayout(widthGroup);
    widthLayout->addWidget(RadioButton5);
    widthLayout->addSpacing(30);
    widthLayout->addWidget(RadioButton6);
    widthLayout->addStretch();

    auto *modeGroup = new QGroupBox(QStringLiteral("打印方式"), page);
    modeGroup->setObjectName(QStringLiteral("gbPrintMode"));
    rbPrintModePrinter = radio("rbPrintModePrinter", QStringLiteral("打印机"), modeGroup);
    rbPrintModePreview = radio("rbPrintModePreview", QStringLiteral("预览"), modeGroup);
    rbPrintModePrinter->setChecked(true);
    auto *modeLayout = new QHBoxLayout(modeGroup);
    modeLayout->addWidget(rbPrintModePrinter);
    modeLayout->addSpacing(30);
    modeLayout->addWidget(rbPrintModePreview);
    modeLayout->addStretch();

    gbReceiptPrinter = buildPrinterGroup(page);

    // The title box takes 30 characters and each footer box takes 60.
    biaoti = lineEdit("biaoti", 30, page);
    piaowei1 = lineEdit("piaowei1", 60, page);
    piaowei2 = lineEdit("piaowei2", 60, page);
    piaowei3 = lineEdit("piaowei3", 60, page);
    piaowei4 = lineEdit("piaowei4", 60, page);
    piaowei5 = lineEdit("piaowei5", 60, page);
    auto *texts = new QGridLayout;
    texts->setVerticalSpacing(6);
    texts->addWidget(caption(QStringLiteral("标题  ："), page), 0, 0);
    texts->addWidget(biaoti, 0, 1);
    const QList<QLineEdit *> footers = {piaowei1, piaowei2, piaowei3, piaowei4, piaowei5};
    for (int i = 0; i < footers.size(); ++i) {
        texts->addWidget(caption(QStringLiteral("票尾%1：").arg(i + 1), page), i + 1, 0);
        texts->addWidget(footers[i], i + 1, 1);
    }

    BitBtn2 = new QPushButton(QStringLiteral("   确   定   "), page);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addLayout(printRow);
    layout->addWidget(widthGroup);
    layout->addWidget(modeGroup);
    layout->addWidget(gbReceiptPrinter);
    layout->addLayout(texts);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(CheckBox1, &QCheckBox::clicked, this, &TOptionForm::CheckBox1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TOptionForm::BitBtn2Click);
    return page;
}

QGroupBox *TOptionForm::buildPrinterGroup(QWidget *page)
{
    auto *group = new QGroupBox(QStringLiteral("小票打印机"), page);
    group->setObjectName(QStringLiteral("gbReceiptPrinter"));
    rbPrinterSystem = radio("rbPrinterSystem", QStringLiteral("系统打印机"), group);
    rbPrinterNetwork = radio("rbPrinterNetwork", QStringLiteral("网络打印机"), group);
    rbPrinterLocal = radio("rbPrinterLocal", QStringLiteral("本地端口"), group);
    rbPrinterSystem->setChecked(true);

    edtPrinterHost = lineEdit("edtPrinterHost", 255, group);
    edtPrinterHost->setPlaceholderText(QStringLiteral("例如 192.168.1.100"));
    edtPrinterPort = lineEdit("edtPrinterPort", 5, group);
    edtPrinterPort->setFixedWidth(90);
    // Digits and editing keys only; the range is checked on saving.
    edtPrinterPort->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtPrinterPort));
    edtPrinterDevice = lineEdit("edtPrinterDevice", 260, group);
    edtPrinterDevice->setPlaceholderText(QStringLiteral("例如 /dev/usb/lp0 或 /dev/ttyS0"));
    cbPrinterBaud = new QComboBox(group);
    cbPrinterBaud->setObjectName(QStringLiteral("cbPrinterBaud"));
    cbPrinterBaud->setEditable(false);
    // The baud box cannot be edited, so only rates from ReceiptPrinterBauds can be picked.
    for (int baud : ReceiptPrinterBauds())
        cbPrinterBaud->addItem(QString::number(baud));
    cbPrinterBaud->setFixedWidth(90);
    cbPaperCut = new QComboBox(group);
    cbPaperCut->setObjectName(QStringLiteral("cbPaperCut"));
    // In the order of PaperCut's values.
    cbPaperCut->addItems(
        {QStringLiteral("不切纸"), QStringLiteral("全切"), QStringLiteral("半切")});
    chkCashDrawer = new QCheckBox(QStringLiteral("收现金后打开钱箱"), group);
    chkCashDrawer->setObjectName(QStringLiteral("chkCashDrawer"));
    btnTestPrint = new QPushButton(QStringLiteral(" 测试打印 "), group);
    btnTestPrint->setObjectName(QStringLiteral("btnTestPrint"));
    btnTestPrint->setAutoDefault(false);

    auto *targets = new QHBoxLayout;
    targets->addWidget(rbPrinterSystem);
    targets->addSpacing(30);
    targets->addWidget(rbPrinterNetwork);
    targets->addSpacing(30);
    targets->addWidget(rbPrinterLocal);
    targets->addStretch();

    auto *hostCaption = MakeCaption(QStringLiteral("主机："), edtPrinterHost, group);
    auto *portCaption = MakeCaption(QStringLiteral("端口："), edtPrinterPort, group);
    auto *deviceCaption = MakeCaption(QStringLiteral("设备："), edtPrinterDevice, group);
    auto *baudCaption = MakeCaption(QStringLiteral("波特率："), cbPrinterBaud, group);
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    fields->addWidget(hostCaption, 0, 0);
    fields->addWidget(edtPrinterHost, 0, 1);
    fields->addWidget(portCaption, 0, 2);
    fields->addWidget(edtPrinterPort, 0, 3);
    fields->addWidget(deviceCaption, 1, 0);
    fields->addWidget(edtPrinterDevice, 1, 1);
    fields->addWidget(baudCaption, 1, 2);
    fields->addWidget(cbPrinterBaud, 1, 3);
    auto *cutCaption = MakeCaption(QStringLiteral("切纸："), cbPaperCut, group);
    fields->addWidget(cutCaption, 2, 0);
    auto *endRow = new QHBoxLayout;
    endRow->addWidget(cbPaperCut);
    endRow->addSpacing(24);
    endRow->addWidget(chkCashDrawer);
    endRow->addStretch();
    fields->addLayout(endRow, 2, 1);
    fields->addWidget(btnTestPrint, 2, 2, 1, 2, Qt::AlignRight);
    fields->setColumnStretch(1, 1);

    lblTillPrinter = new QLabel(
        QStringLiteral(
            "本机设置：小票打印机和钱箱只对这台收银机有效，保存在本机的 memberpos.ini 中。"),
        group);
    lblTillPrinter->setObjectName(QStringLiteral("lblTillPrinter"));
    lblTillPrinter->setStyleSheet(QStringLiteral("color: #666"));
    lblTillPrinter->setWordWrap(true);
    lblTillPrinter->setVisible(false);

    auto *layout = new QVBoxLayout(group);
    layout->setSpacing(8);
    layout->addWidget(lblTillPrinter);
    layout->addLayout(targets);
    layout->addLayout(fields);

    // Only the boxes of the chosen kind of printer can be typed into; the
    // system's printing neither cuts nor opens a drawer.
    const QList<QWidget *> networkBoxes = {hostCaption, edtPrinterHost, portCaption,
                                           edtPrinterPort};
    const QList<QWidget *> localBoxes = {deviceCaption, edtPrinterDevice, baudCaption,
                                         cbPrinterBaud};
    const QList<QWidget *> directBoxes = {cutCaption, cbPaperCut, chkCashDrawer};
    // The three widget lists are copied into the lambda, so it can still reach them after this
    // function returns. For example, choosing 本地端口 enables device, baud, cut and drawer, and
    // disables host and port.
    const auto targetBoxes = [this, networkBoxes, localBoxes, directBoxes] {
        for (QWidget *w : networkBoxes)
            w->setEnabled(rbPrinterNetwork->isChecked());
        for (QWidget *w : localBoxes)
            w->setEnabled(rbPrinterLocal->isChecked());
        for (QWidget *w : directBoxes)
            w->setEnabled(!rbPrinterSystem->isChecked());
    };
    for (QRadioButton *rb : {rbPrinterSystem, rbPrinterNetwork, rbPrinterLocal})
        connect(rb, &QRadioButton::toggled, this, targetBoxes);
    // Run once so the boxes match the starting choice, 系统打印机.
    targetBoxes();
    connect(btnTestPrint, &QPushButton::clicked, this, &TOptionForm::btnTestPrintClick);
    return group;
}

QWidget *TOptionForm::buildBackupPage()
{
    auto *page = new QWidget(PageControl1);

    chkAutoBackup = new QCheckBox(QStringLiteral("每天自动备份数据库"), page);
    chkAutoBackup->setObjectName(QStringLiteral("chkAutoBackup"));
    auto *whenNote = note(QStringLiteral("每天一份：登录后在后台备份，不影响收银；"
                                         "当天还没有备份时，退出程序时补做一份。"),
                          page);

    edtAutoBackupPath = lineEdit("edtAutoBackupPath", 260, page);
    btnAutoBackupPath = new QPushButton(QStringLiteral(" 浏览 "), page);
    btnAutoBackupPath->setObjectName(QStringLiteral("btnAutoBackupPath"));
    btnAutoBackupPath->setAutoDefault(false);
    edtAutoBackupKeep = lineEdit("edtAutoBackupKeep", 3, page);
    edtAutoBackupKeep->setFixedWidth(60);
    // Digits and editing keys only; the range is checked on saving.
    edtAutoBackupKeep->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}")), edtAutoBackupKeep));

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    fields->addWidget(caption(QStringLiteral("备份文件夹："), page), 0, 0);
    fields->addWidget(edtAutoBackupPath, 0, 1);
    fields->addWidget(btnAutoBackupPath, 0, 2);
    auto *pathNote =
        note(QStringLiteral("留空则备份到数据库文件所在文件夹下的 backup 文件夹。"), page);
    pathNote->setObjectName(QStringLiteral("lblAutoBackupPathHint"));
    fields->addWidget(pathNote, 1, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("保留份数："), page), 2, 0);
    auto *keepRow = new QHBoxLayout;
    keepRow->addWidget(edtAutoBackupKeep);
    keepRow->addWidget(note(QStringLiteral("（1～365）只保留最新的几份自动备份，更早的自动删除；"
                                           "手工备份不受影响。"),
                            page),
                       1);
    fields->addLayout(keepRow, 2, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    btnAutoBackupSave = new QPushButton(QStringLiteral("   确   定   "), page);
    btnAutoBackupSave->setObjectName(QStringLiteral("btnAutoBackupSave"));
    btnAutoBackupSave->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAutoBackupSave);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(chkAutoBackup);
    layout->addWidget(whenNote);
    layout->addSpacing(6);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btnAutoBackupPath, &QPushButton::clicked, this, &TOptionForm::btnAutoBackupPathClick);
    connect(btnAutoBackupSave, &QPushButton::clicked, this, &TOptionForm::btnAutoBackupSaveClick);
    return page;
}

// A spontaneous show, such as restoring the window from the taskbar, keeps what was typed. Only a
// show by the program refills the pages.
void TOptionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Rows are saved before the dialog is hidden by the program. The result is ignored: a row that
// cannot be saved shows its error, but the dialog still hides.
void TOptionForm::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        PostLists();
    QDialog::hideEvent(event);
}

// post is called before the && so that every list is saved even after one fails. Written the other
// way round, short-circuiting would skip the remaining lists. Returns true only if all of them
// saved.
bool TOptionForm::PostLists()
{
    bool all = true;
    for (TOptionListPage *list : std::as_const(m_lists))
        all = list->post() && all;
    return all;
}

// "1", "2" and "3" turn scanning on with that mode, and "0" turns it off. Any other value also
// turns scanning off, unless unknownChangesNothing is set, in which case the boxes keep what they
// already show.
void TOptionForm::showMode(const QString &mode, bool unknownChangesNothing)
{
    QRadioButton *choice = nullptr;
    if (mode == QLatin1String("1"))
        choice = rbSingle;
    else if (mode == QLatin1String("2"))
        choice = rbTwoFunc;
    else if (mode == QLatin1String("3"))
        choice = rbOtherFunc;
    if (choice) {
        CheckBox2->setChecked(true);
        GroupBox6->setVisible(true);
        choice->setChecked(true);
    } else if (mode == QLatin1String("0") || !unknownChangesNothing) {
        CheckBox2->setChecked(false);
        GroupBox6->setVisible(false);
    }
}

void TOptionForm::FormShow()
{
    // Only administrators see the ledger check button.
    btnCheckLedger->setVisible(m_ctx.session.login.isAdministrator());
    const ShopSettings &s = m_ctx.session.settings;
    Edit1->setText(QString::number(s.CashSeting));
    Edit2->setText(QString::number(s.JifenSeting));
    (s.JifenModiYesOrNo == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    (s.JinEModiYesOrNo == 1 ? RadioButton3 : RadioButton4)->setChecked(true);
    CheckBox1->setChecked(s.PrintYesOrNo == 1);
    // setChecked does not emit clicked, so the count box's visibility is synchronised by calling
    // the handler directly.
    CheckBox1Click();
    (s.PrintBig == 1 ? RadioButton5 : RadioButton6)->setChecked(true);
    (s.PrintMode == ReceiptMode::Preview ? rbPrintModePreview : rbPrintModePrinter)
        ->setChecked(true);
    showMode(s.SaoMaYes, false);
    biaoti->setText(s.Biaoti);
    piaowei1->setText(s.piaowei1);
    piaowei2->setText(s.piaowei2);
    piaowei3->setText(s.piaowei3);
    piaowei4->setText(s.piaowei4);
    piaowei5->setText(s.piaowei5);
    showPrinter(s.Printer);
    // FFloatNum is shown negated: a stored -2 appears as "2".
    edtFloatNum->setText(QString::number(-s.FFloatNum));
    edtLargeAmount->setText(s.LargeAmount.toString());
    chkAutoBackup->setChecked(s.AutoBackup);
    edtAutoBackupPath->setText(s.AutoBackupPath);
    // The placeholder shows the default folder used when the box is left empty.
    edtAutoBackupPath->setPlaceholderText(
        QDir::toNativeSeparators(AutoBackup::Folder(m_ctx.db.path(), QString())));
    edtAutoBackupKeep->setText(QString::number(s.AutoBackupKeep));

    const bool tillOwn = TillSettings::KeptInIni(m_ctx.db);
    gbTill->setVisible(tillOwn);
    lblTillPrinter->setVisible(tillOwn);
    if (tillOwn)
        Guarded(m_ctx.prompter, [&] { showTillStores(); });

    // The stored row overrides the session's card password, print count, scan mode and host path.
    // The card password box changes only for "1" or "0".
    Guarded(m_ctx.prompter, [&] {
        const StoredSettings stored = SettingsStore(m_ctx.db, m_ctx.session.settings).readStored();
        if (stored.FEnabledCard == QLatin1String("1"))
            chk_EnabledCardPwd->setChecked(true);
        else if (stored.FEnabledCard == QLatin1String("0"))
            chk_EnabledCardPwd->setChecked(false);
        // The stored count is shown even while automatic printing is off, so
        // that ticking it again offers the count in force.
        edt_PrintCount->setText(QString::number(std::max(1, stored.FPrintCount)));
        showMode(stored.SaoMaYes, true);
        edtHostDbPath->setText(stored.HostDbPath);
    });

    // Shop assistants, shops, brands, categories, discounts, operators.
    for (int i : {1, 2, 3, 4, 5, 0}) {
        if (!Guarded(m_ctx.prompter, [&] { m_lists[i]->load(); }))
            break;
    }
    // currentChanged does not fire when the basic page was already current, so its scan mode is
    // refreshed here.
    if (PageControl1->currentIndex() == BasicPage)
        BasicPageShow();
}

void TOptionForm::showTillStores()
{
    // Entry 0 is "not specified", with id 0. The stores follow, taking the name from column 0 and
    // the id from column 1.
    cbTillStore->clear();
    cbTillStore->addItem(QStringLiteral("（不指定）"), 0);
    const QuerySource stores = ShownStores(QStringLiteral("0"));
    QSqlQuery q = m_ctx.db.exec(stores.sql, stores.binds);
    while (q.next())
        cbTillStore->addItem(q.value(0).toString(), q.value(1).toLongLong());
    // The till's own store as saved (the count-card windows change the
    // run's choice as the operator picks).
    const qint64 saved = TillSettings::Read(TillSettings::DefaultIniPath(), TillSettings()).storeId;
    const int found = cbTillStore->findData(saved);
    // A saved store that is not in the list gives -1, and max turns that into 0, the "not
    // specified" entry.
    cbTillStore->setCurrentIndex(std::max(0, found));
}

// Re-reads only the scan mode from the stored row, because that value can change outside this
// dialog while it is open.
void TOptionForm::BasicPageShow()
{
    Guarded(m_ctx.prompter, [&] {
        showMode(SettingsStore(m_ctx.db, m_ctx.session.settings).readStored().SaoMaYes, true);
    });
}

// Turning scanning on always starts at 独立软件. Turning it off only hides the group and leaves the
// chosen radio button as it is.
void TOptionForm::CheckBox2Click()
{
    if (CheckBox2->isChecked()) {
        GroupBox6->setVisible(true);
        rbSingle->setChecked(true);
    } else {
        GroupBox6->setVisible(false);
    }
}

void TOptionForm::CheckBox1Click()
{
    Label13->setVisible(CheckBox1->isChecked());
    edt_PrintCount->setVisible(CheckBox1->isChecked());
}

void TOptionForm::btnHostDbPathClick()
{
    const std::optional<QString> file = m_ctx.files.openFileName(
        QStringLiteral("请选择第三方软件的数据库文件"),
        QStringLiteral("数据库文件 (*.db *.dll *.sqlite *.sqlite3);;所有文件 (*)"));
    // When no file comes back, the box keeps its text.
    if (file)
        edtHostDbPath->setText(*file);
}

void TOptionForm::BitBtn1Click()
{
    BasicSettingsForm form;
    form.threshold = Edit1->text();
    form.points = Edit2->text();
    form.pointsEditable = RadioButton1->isChecked();
    form.amountEditable = RadioButton3->isChecked();
    form.decimals = edtFloatNum->text();
    form.scanning = CheckBox2->isChecked();
    // When neither 2 nor 3 is checked, the mode is "1", even while scanning is off.
    form.scanMode = rbTwoFunc->isChecked()     ? QStringLiteral("2")
                    : rbOtherFunc->isChecked() ? QStringLiteral("3")
                                               : QStringLiteral("1");
    form.cardPassword = chk_EnabledCardPwd->isChecked();
    form.hostDbPath = edtHostDbPath->text();
    form.largeAmount = edtLargeAmount->text();
    Check refusal;
    // If the save throws, the error has already been reported and nothing more happens. A refusal
    // means nothing was written and the box to correct is pointed out.
    if (!Guarded(m_ctx.prompter, [&] {
            refusal = SettingsStore(m_ctx.db, m_ctx.session.settings).saveBasic(form);
        }))
        return;
    if (refusal) {
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    // The till's store is written only after the shared settings were saved. If the ini write
    // fails, the reason is shown, the session keeps its old store and no success message appears.
    if (TillSettings::KeptInIni(m_ctx.db)) {
        const qint64 store = cbTillStore->currentData().toLongLong();
        QString why;
        if (!TillSettings::WriteStore(TillSettings::DefaultIniPath(), store, &why)) {
            m_ctx.prompter.information(why);
            return;
        }
        m_ctx.session.till.storeId = store;
    }
    m_ctx.prompter.information(QStringLiteral("设置成功!"));
}

void TOptionForm::BitBtn2Click()
{
    PrintSettingsForm form;
    form.autoPrint = CheckBox1->isChecked();
    form.narrowPaper = RadioButton5->isChecked();
    form.copies = edt_PrintCount->text();
    form.title = biaoti->text();
    form.footers = {piaowei1->text(), piaowei2->text(), piaowei3->text(), piaowei4->text(),
                    piaowei5->text()};
    // The receipt printer boxes are read by printerForm, the same reader the test print uses.
    form.printer = printerForm();
    form.mode = rbPrintModePreview->isChecked() ? ReceiptMode::Preview : ReceiptMode::Printer;
    Check refusal;
    if (!Guarded(m_ctx.prompter, [&] {
            refusal = SettingsStore(m_ctx.db, m_ctx.session.settings).savePrint(form);
        }))
        return;
    if (refusal) {
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    m_ctx.prompter.information(QStringLiteral("设置成功！"));
}

ReceiptPrinterForm TOptionForm::printerForm() const
{
    ReceiptPrinterForm form;
    form.target = rbPrinterNetwork->isChecked() ? ReceiptTarget::Network
                  : rbPrinterLocal->isChecked() ? ReceiptTarget::LocalPort
                                                : ReceiptTarget::System;
    form.host = edtPrinterHost->text();
    form.port = edtPrinterPort->text();
    form.device = edtPrinterDevice->text();
    form.baud = cbPrinterBaud->currentText();
    // currentIndex is -1 only when the box is empty; max turns that into 0, the first PaperCut
    // value.
    form.cut = PaperCut(std::max(0, cbPaperCut->currentIndex()));
    form.cashDrawer = chkCashDrawer->isChecked();
    return form;
}

void TOptionForm::showPrinter(const ReceiptPrinterSettings &printer)
{
    (printer.target == ReceiptTarget::Network     ? rbPrinterNetwork
     : printer.target == ReceiptTarget::LocalPort ? rbPrinterLocal
                                                  : rbPrinterSystem)
        ->setChecked(true);
    edtPrinterHost->setText(printer.host);
    // The port and baud numbers are shown as text. A baud rate that is not in the list leaves the
    // box's current choice as it is.
    edtPrinterPort->setText(QString::number(printer.port));
    edtPrinterDevice->setText(printer.device);
    cbPrinterBaud->setCurrentText(QString::number(printer.baud));
    cbPaperCut->setCurrentIndex(int(printer.cut));
    chkCashDrawer->setChecked(printer.cashDrawer);
}

void TOptionForm::btnTestPrintClick()
{
    // The form is checked exactly as saving would check it, with the session's printer providing
    // the kept values. Nothing is written.
    const auto checked = ReceiptPrinterFromForm(printerForm(), m_ctx.session.settings.Printer);
    if (const auto *refusal = std::get_if<Refusal>(&checked)) {
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    // The paper width comes from the page's radio buttons, not from the saved setting.
    const ReceiptPaper paper = RadioButton5->isChecked() ? ReceiptPaper::Mm58 : ReceiptPaper::Mm80;
    // Everything as typed on the page, saved or not. Waits at most the
    // printer's timeout, under the wait cursor.
    const std::optional<QString> failure = PrintTestReceipt(
        m_ctx, std::get<ReceiptPrinterSettings>(checked), paper, biaoti->text(),
        {piaowei1->text(), piaowei2->text(), piaowei3->text(), piaowei4->text(), piaowei5->text()});
    if (failure)
        m_ctx.prompter.information(ReceiptPrintErrorText() + QLatin1Char('\n') + *failure);
    else
        m_ctx.prompter.information(QStringLiteral("测试小票已发送到打印机，请查看打印效果。"));
}

void TOptionForm::btnAutoBackupPathClick()
{
    // The folder dialog starts in the folder typed in the box, or in the default folder when the
    // box is empty.
    const QString current = edtAutoBackupPath->text().trimmed();
    const std::optional<QString> folder =
        m_ctx.files.folder(QStringLiteral("请指定自动备份文件要存到的文件夹:"),
                           AutoBackup::Folder(m_ctx.db.path(), current));
    if (folder)
        edtAutoBackupPath->setText(QDir::toNativeSeparators(*folder));
}

void TOptionForm::btnAutoBackupSaveClick()
{
    // Like the other pages, the form is passed to SettingsStore, which checks the folder and keep
    // count and updates the session. A refusal leaves the stored values as they were.
    BackupSettingsForm form;
    form.enabled = chkAutoBackup->isChecked();
    form.folder = edtAutoBackupPath->text();
    form.keep = edtAutoBackupKeep->text();
    Check refusal;
    if (!Guarded(m_ctx.prompter, [&] {
            refusal = SettingsStore(m_ctx.db, m_ctx.session.settings).saveBackup(form);
        }))
        return;
    if (refusal) {
        ShowRefusal(m_ctx.prompter, this, *refusal);
        return;
    }
    m_ctx.prompter.information(QStringLiteral("设置成功！"));
}

void TOptionForm::btnCheckLedgerClick()
{
    // The main window opens the dialog for administrators only; the check
    // reads every member's account, so it asks again.
    if (!m_ctx.session.login.isAdministrator()) {
        m_ctx.prompter.information(QStringLiteral("你不是管理员，无此权限！"));
        return;
    }
    LedgerCheck check;
    try {
        // The wait cursor lasts only for the check itself and ends when the try block is left,
        // before any message appears.
        BusyCursor busy;
        check = CheckLedger(m_ctx.db);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.text());
        return;
    }
    // When every value matches its ledger, only the summary is shown.
    if (check.agrees()) {
        m_ctx.prompter.information(LedgerCheckSummary(check));
        return;
    }
    // The list is modal and parented to this dialog, and it is destroyed when it is closed.
    TFrmLedgerCheck differences(check, this);
    differences.exec();
}
