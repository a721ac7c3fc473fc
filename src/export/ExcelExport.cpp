#include "export/ExcelExport.h"

#include "context/AppContext.h"
#include "data/Database.h"
#include "data/RowReader.h"
#include "export/XlsWriter.h"

#include <QFile>
#include <QFileInfo>

namespace
{

ExportFeedback *installedFeedback = nullptr;

// Rows read from the select at a time: the memory an export takes.
constexpr int RowsPerPiece = 1000;

// Tells the feedback that the export ended, however it ends.
class FeedbackScope
{
public:
    FeedbackScope(ExportFeedback *feedback, qint64 rows) : m_feedback(feedback)
    {
        if (m_feedback)
            m_feedback->started(rows);
    }
    ~FeedbackScope()
    {
        if (m_feedback)
            m_feedback->finished();
    }
    FeedbackScope(const FeedbackScope &) = delete;
    FeedbackScope &operator=(const FeedbackScope &) = delete;

private:
    ExportFeedback *m_feedback;
};

// One cell as the database holds it: an integer or a real a number cell, a
// text (card numbers and barcodes, whatever their digits) a text cell.
void AddCell(XlsWriter &xls, const RowColumns::Cell &cell)
{
    switch (cell.kind) {
    case RowColumns::Integer:
        xls.addInteger(cell.integer);
        break;
    case RowColumns::Real:
        xls.addNumber(cell.real);
        break;
    case RowColumns::Text:
    case RowColumns::Blob:
        xls.addUtf8(cell.bytes);
        break;
    case RowColumns::Null:
        xls.addEmpty();
        break;
    }
}

} // namespace

ExportFeedback *ExportFeedback::current()
{
    return installedFeedback;
}

void ExportFeedback::install(ExportFeedback *feedback)
{
    installedFeedback = feedback;
}

QString ExportFileName(const QString &chosen)
{
    if (chosen.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".xls");
}

bool WriteQueryAsXls(Database &db, const QuerySource &source, QIODevice &out, ExportResult &result,
                     QString &error, ExportFeedback *feedback)
{
    // The count of rows is not known before they are read (counting them
    // first would run the select twice): the feedback hears of them as
    // they are written.
    FeedbackScope scope(feedback, -1);

    ReadConnection connection(db);
    RowReader reader(connection, source);
    XlsWriter xls(reader.titles());
    RowColumns rows;
    while (!reader.atEnd()) {
        rows.clearRows();
        reader.read(rows, RowsPerPiece);
        const int columns = rows.columnCount();
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (!xls.beginRow()) {
                error = xls.errorString();
                return false;
            }
            for (int c = 0; c < columns; ++c)
                AddCell(xls, rows.cell(r, c));
            if (!xls.endRow()) {
                error = xls.errorString();
                return false;
            }
        }
        if (feedback && rows.rowCount() > 0)
            feedback->progressed(xls.rowCount());
    }
    if (!xls.finish(out)) {
        error = xls.errorString();
        return false;
    }
    result.rows = xls.rowCount();
    result.sheets = xls.sheetCount();
    return true;
}

void ExportDataSetToExcel(AppContext &ctx, const QuerySource &source)
{
    if (source.isEmpty()) {
        ctx.prompter.information(QStringLiteral("没有可导出的数据!"));
        return;
    }
    const std::optional<QString> chosen = ctx.files.saveFileName(QStringLiteral("导出Excel"));
    if (!chosen || chosen->trimmed().isEmpty())
        return;
    // The test looks at the file that would be written, so an existing
    // workbook is never replaced.
    const QString target = ExportFileName(*chosen);
    const QString exists = QStringLiteral("文件[") + target + QStringLiteral("]已存在!");
    if (QFileInfo::exists(target)) {
        ctx.prompter.information(exists);
        return;
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(target))
            ctx.prompter.information(exists);
        else
            ctx.prompter.error(QStringLiteral("文件[") + target + QStringLiteral("]无法写入：") +
                               file.errorString());
        return;
    }

    ExportResult result;
    QString error;
    bool written = false;
    const bool ran = Guarded(ctx.prompter, [&] {
        written = WriteQueryAsXls(ctx.db, source, file, result, error, ExportFeedback::current());
    });
    if (written && !file.flush()) {
        written = false;
        error = file.errorString();
    }
    file.close();
    if (!ran || !written) {
        // Nothing half-written stays behind.
        file.remove();
        if (ran)
            ctx.prompter.error(QStringLiteral("导出失败：") + error);
        return;
    }
    ctx.prompter.information(QStringLiteral("成功导出") + QString::number(result.rows) +
                             QStringLiteral("条数据!"));
}
