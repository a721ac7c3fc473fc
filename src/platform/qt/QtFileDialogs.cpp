#include "platform/qt/QtFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace
{

// Icons and type names from the file name alone. Qt's own provider asks the
// MIME database, which opens a file whose name says nothing (the database's
// -wal and -shm among them) to read its first bytes; on Linux closing that
// descriptor drops every lock this process holds on the file, and another
// program then deletes the write-ahead log the running program still uses.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo &info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件")
                                : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

// The list's size and date columns in the program's locale (Chinese, set at
// start). Qt's file model writes them in the system's locale, which is
// English on a machine set up with the default C.UTF-8.
class ProgramLocaleColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files || role != Qt::DisplayRole || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        if (index.column() == 3)
            return QLocale().toString(files->lastModified(file),
                                      QStringLiteral("yyyy-MM-dd HH:mm"));
        if (files->isDir(file))
            return QString();
        return QLocale().formattedDataSize(files->size(file), 1,
                                           QLocale::DataSizeTraditionalFormat);
    }
};

// Runs Qt's own dialog (a desktop's native one may sniff files too) with the
// provider above; nothing when the operator cancels.
std::optional<QString> run(QFileDialog &dialog)
{
    NameOnlyIconProvider icons;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setProxyModel(new ProgramLocaleColumns(&dialog));
    // Wide enough for long names and the whole date.
    dialog.resize(860, 520);
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(view->font());
        QHeaderView *header = view->header();
        header->resizeSection(0,
                              metrics.horizontalAdvance(QStringLiteral("BNA_Member-before-restore-"
                                                                       "20261213-100000.db")) +
                                  40);
        header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("1023.9 MB")) + 16);
        header->resizeSection(3,
                              metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 16);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

} // namespace

std::optional<QString> QtFileDialogs::saveFileName(const QString &title)
{
    QFileDialog dialog(QApplication::activeWindow(), title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // No overwrite question here: the export decides what an existing file means.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return run(dialog);
}

std::optional<QString> QtFileDialogs::openFileName(const QString &title, const QString &filter)
{
    QFileDialog dialog(QApplication::activeWindow(), title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

std::optional<QString> QtFileDialogs::folder(const QString &title, const QString &start)
{
    const QString from = QDir(start).exists() ? start : QDir::homePath();
    QFileDialog dialog(QApplication::activeWindow(), title, from);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}
