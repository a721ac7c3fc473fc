#pragma once

#include "context/AppContext.h"
#include "data/QuerySource.h"

#include <QDialog>
#include <optional>

class DataGridWidget;
class QLineEdit;

// 服务项目检索: lists the service items a member holds uses of (shown items
// only), narrowed by part of the code or of the name; a double-click picks
// the item and hands its code back.
class TFrmQueryService : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmQueryService(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the dialog modally with the balances of member `memberId` (0:
    // no member, an empty list); the chosen item's code (trimmed), nothing
    // when the dialog is closed without a pick.
    std::optional<QString> PickService(qint64 memberId);

    QLineEdit *edtServiceCard, *edtServiceName;
    DataGridWidget *DBGrid1;

    void FormShow();
    void FilterChange();
    void DBGrid1DblClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void list(const QuerySource &source);

    AppContext &m_ctx;
    qint64 m_memberId = 0;
    std::optional<QString> m_picked;
};
