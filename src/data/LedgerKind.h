#pragma once

#include <QString>
#include <optional>

// What kind of operation changed a member's account (the ledger's FKind).
enum class LedgerKind {
    Opening,          // 期初: the values a member had when the ledger began
    Checkout,         // 消费结帐
    RetailCheckout,   // 零售结帐
    Return,           // 退货
    Recharge,         // 充值
    Withdrawal,       // 提现
    Redemption,       // 积分兑换
    CountTopUp,       // 计次充值
    CountConsumption, // 计次消费
    CountRefund,      // 计次退次
    CardReplacement,  // 补卡
    SaleVoid,         // 整单退货
};

// The text stored in the ledger and shown in its list.
QString LedgerKindText(LedgerKind kind);
// The kind a stored text names; nothing for a text of no kind.
std::optional<LedgerKind> LedgerKindOfText(const QString &text);
