/*
 * A product search dialog that hands back the code of the product the operator double-clicks.
 * PickCode runs FormShow, exec and FormClose in that order. FormShow reads the sale mode from the
 * settings and, in mode "3", opens the host system's database, which m_host keeps open between
 * calls while its path is unchanged. The name box and the two filter boxes each run
 * cb_ProSortChange, which lists the goods again through GoodsQuerySource on the database that
 * searchDatabase chooses.
 */
#include "products/TFrmGoodsQuery.h"

#include "products/HostDatabase.h"
#include "products/ProductQueries.h"
#include "widgets/DataGridWidget.h"
#include "widgets/FormWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{
const QString AllCategories = QStringLiteral("全部分类");
const QString AllBrands = QStringLiteral("全部品牌");
} // namespace

TFrmGoodsQuery::TFrmGoodsQuery(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmGoodsQuery"));
    setWindowTitle(QStringLiteral("产品搜索"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    auto *nameLabel = new QLabel(QStringLiteral("产品名："), this);
    edt_ProCard = new QLineEdit(this);
    edt_ProCard->setObjectName(QStringLiteral("edt_ProCard"));
    cb_ProSort = new QComboBox(this);
    cb_ProSort->setObjectName(QStringLiteral("cb_ProSort"));
    cb_ProBrand = new QComboBox(this);
    cb_ProBrand->setObjectName(QStringLiteral("cb_ProBrand"));
    cb_ProSort->setMinimumWidth(130);
    cb_ProBrand->setMinimumWidth(130);

    auto *top = new QHBoxLayout;
    top->addWidget(nameLabel);
    top->addWidget(edt_ProCard, 1);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("分类："), this));
    top->addWidget(cb_ProSort);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("品牌："), this));
    top->addWidget(cb_ProBrand);

    DBGrid1 = new DataGridWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The selected row on money green.
    DBGrid1->setStyleSheet(QStringLiteral(
        "QTableView { selection-background-color: rgb(192, 220, 192); selection-color: black; }"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(new QLabel(QStringLiteral("双击一行选中该产品。"), this));
    setFixedSize(760, 480);

    connect(edt_ProCard, &QLineEdit::textChanged, this, &TFrmGoodsQuery::cb_ProSortChange);
    connect(cb_ProSort, &QComboBox::currentIndexChanged, this, &TFrmGoodsQuery::cb_ProSortChange);
    connect(cb_ProBrand, &QComboBox::currentIndexChanged, this, &TFrmGoodsQuery::cb_ProSortChange);
    connect(DBGrid1, &DataGridWidget::rowActivated, this, &TFrmGoodsQuery::DBGrid1DblClick);
}

TFrmGoodsQuery::~TFrmGoodsQuery() = default;

std::optional<QString> TFrmGoodsQuery::PickCode()
{
    // When FormShow fails, the dialog is never shown and nullopt comes back. FormClose runs either
    // way.
    m_picked.reset();
    if (FormShow())
        exec();
    FormClose();
    return m_picked;
}

Database *TFrmGoodsQuery::searchDatabase()
{
    if (m_mode == QLatin1String("3"))
        return m_host && m_host->isOpen() ? &m_host->db() : nullptr;
    return &m_ctx.db;
}

bool TFrmGoodsQuery::FormShow()
{
    m_picked.reset();
    m_mode = m_ctx.session.settings.SaoMaYes.trimmed();

    if (m_mode == QLatin1String("3")) {
        const QString path = m_ctx.session.settings.HostDbPath.trimmed();
        if (!m_host)
            m_host = std::make_unique<HostDatabase>();
        // Opens again only when no database is open or the configured path has changed. A failed
        // open shows the error, and PickCode returns without showing the dialog.
        if (!m_host->isOpen() || m_host->path() != path) {
            try {
                m_host->open(path);
            } catch (const DbError &e) {
                m_ctx.prompter.information(e.text());
                return false;
            }
        }
    }

    // The blockers keep the clearing and filling below from running cb_ProSortChange. They last to
    // the end of FormShow, grid load included.
    const QSignalBlocker blockName(edt_ProCard);
    const QSignalBlocker blockSort(cb_ProSort);
    const QSignalBlocker blockBrand(cb_ProBrand);
    edt_ProCard->clear();
    Guarded(m_ctx.prompter, [&] {
        // Categories always come from the program's database, while the brands below come from the
        // host database in mode "3".
        FillComboBox(cb_ProSort, m_ctx.db,
                     {QStringLiteral("Select ProSortName From SL_ProSort Order By ProSortID"), {}});
        cb_ProSort->insertItem(0, AllCategories);
        cb_ProSort->setCurrentIndex(0);
    });
    Guarded(m_ctx.prompter, [&] {
        if (m_mode == QLatin1String("3"))
            FillComboBox(cb_ProBrand, m_host->db(),
                         {QStringLiteral("Select Name From PType_CateGory"), {}});
        else
            FillComboBox(cb_ProBrand, m_ctx.db,
                         {QStringLiteral("Select BrandName From SL_Brand Order By BrandID"), {}});
        cb_ProBrand->insertItem(0, AllBrands);
        cb_ProBrand->setCurrentIndex(0);
    });
    if (cb_ProSort->count() == 0)
        cb_ProSort->addItem(AllCategories);
    if (cb_ProBrand->count() == 0)
        cb_ProBrand->addItem(AllBrands);

    // ShowAllGoods: the unfiltered list of the mode; other modes list nothing.
    Database *db = searchDatabase();
    // Modes other than "1" to "3" give an empty source, and the grid is cleared.
    const QuerySource all = db ? GoodsQuerySource(*db, m_mode) : QuerySource();
    if (all.isEmpty())
        DBGrid1->clearRows();
    else
        Guarded(m_ctx.prompter, [&] { DBGrid1->setSource(*db, all); });
    SetSearchColumns();
    edt_ProCard->setFocus();
    return true;
}

void TFrmGoodsQuery::cb_ProSortChange()
{
    GoodsFilter filter;
    filter.name = edt_ProCard->text().trimmed();
    // Index 0 is the "all" entry, meaning no filter.
    if (cb_ProSort->currentIndex() > 0)
        filter.category = cb_ProSort->currentText().trimmed();
    if (cb_ProBrand->currentIndex() > 0)
        filter.brand = cb_ProBrand->currentText().trimmed();
    Database *db = searchDatabase();
    // With no database, or with an empty source for another mode, the grid keeps what it already
    // shows.
    if (!db)
        return;
    const QuerySource source = GoodsQuerySource(*db, m_mode, filter);
    if (source.isEmpty())
        return;
    Guarded(m_ctx.prompter, [&] { DBGrid1->setSource(*db, source); });
    SetSearchColumns();
}

void TFrmGoodsQuery::SetSearchColumns()
{
    // Every column gets a width of 80, and the first gets 60 in mode "3" and 30 otherwise. A grid
    // with no columns gets no widths.
    QList<int> widths(DBGrid1->titles().size(), 80);
    if (!widths.isEmpty())
        widths[0] = m_mode == QLatin1String("3") ? 60 : 30;
    DBGrid1->setColumnWidths(widths);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void TFrmGoodsQuery::DBGrid1DblClick()
{
    if (!DBGrid1->hasCurrentRow())
        return;
    if (m_mode == QLatin1String("1") || m_mode == QLatin1String("2") ||
        m_mode == QLatin1String("3")) {
        // The code is read from the column that GoodsCodeColumn names for the mode, then trimmed.
        // accept ends exec in PickCode, which returns the code.
        m_picked = DBGrid1->currentValue(GoodsCodeColumn(m_mode)).toString().trimmed();
        accept();
        return;
    }
    // Any other mode closes the dialog with no code, so PickCode returns nullopt.
    reject();
}

void TFrmGoodsQuery::FormClose()
{
    // Signals are blocked so that the clearing runs no search. The boxes are emptied for FormShow
    // to fill again on the next call.
    const QSignalBlocker blockName(edt_ProCard);
    const QSignalBlocker blockSort(cb_ProSort);
    const QSignalBlocker blockBrand(cb_ProBrand);
    edt_ProCard->clear();
    cb_ProSort->clear();
    cb_ProBrand->clear();
}
