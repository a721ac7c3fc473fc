/*
 * Runs the amount fields of a payment. Start stores the due amount and balance and resets the
 * fields. Typing in the cash or stored-value field then recomputes the received and change fields
 * through PaymentSplit. The confirm button handed in from outside is enabled only while the
 * received amount covers the due. An event filter on every field handles Enter, swallows keys that
 * AcceptsAmountKey rejects, selects the amount on focus and runs exit checks on focus loss. m_due,
 * m_balance and m_confirm are shared by all the handlers, so Start must run before entry.
 */
#include "widgets/PaymentEntryWidget.h"

#include "widgets/FormWidget.h"

#include "data/TextRules.h"
#include "platform/Prompter.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace
{

std::optional<Money> AmountOf(const QLineEdit *field)
{
    // An empty or non-amount text gives nothing, and each caller decides whether that means zero
    // or a refusal.
    return Money::parse(field->text());
}

// A computed amount as the dialog shows it: two decimals, as 应收金额.
QString AmountText(Money m)
{
    return m.toString();
}

} // namespace

PaymentEntry::PaymentEntry(Prompter &prompter, QWidget *parent)
    : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("PaymentEntry"));
    QFont captionFont = font();
    captionFont.setPointSize(16);
    captionFont.setBold(true);
    QFont fieldFont = font();
    fieldFont.setPointSize(18);
    fieldFont.setBold(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    const auto addRow = [&](int row, const QString &caption, const QString &name) {
        auto *label = new QLabel(caption, this);
        label->setFont(captionFont);
        label->setStyleSheet(QStringLiteral("color: white"));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setFont(fieldFont);
        edit->setMinimumWidth(220);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        // Every field goes through this widget's eventFilter, which holds the Enter, key and focus
        // rules.
        edit->installEventFilter(this);
        return edit;
    };
    edt_PayMoney = addRow(0, QStringLiteral("应收金额"), QStringLiteral("edt_PayMoney"));
    edt_Cash = addRow(1, QStringLiteral("现金"), QStringLiteral("edt_Cash"));
    edt_Card = addRow(2, QStringLiteral("储值卡"), QStringLiteral("edt_Card"));
    edt_RealMoney = addRow(3, QStringLiteral("实收金额"), QStringLiteral("edt_RealMoney"));
    edt_PayZero = addRow(4, QStringLiteral("找零"), QStringLiteral("edt_PayZero"));
    edt_Cash->setMaxLength(9);
    edt_Card->setMaxLength(9);
    setTabOrder(edt_Cash, edt_Card);
    setTabOrder(edt_Card, edt_RealMoney);
    setTabOrder(edt_RealMoney, edt_PayZero);
    setTabOrder(edt_PayZero, edt_PayMoney);

    // Only the two part fields drive the recomputation; the other fields are written by code.
    connect(edt_Cash, &QLineEdit::textChanged, this, &PaymentEntry::edt_CashChange);
    connect(edt_Card, &QLineEdit::textChanged, this, &PaymentEntry::edt_CardChange);
}

void PaymentEntry::setConfirmButton(QPushButton *button)
{
    m_confirm = button;
}

void PaymentEntry::Start(Money due, const QString &dueText, Money balance,
                         const QString &balanceText)
{
    m_due = due;
    m_balance = balance;
    m_balanceText = balanceText;
    // Signals are blocked while the parts are reset to 0, so neither change handler runs. The
    // confirm button is set explicitly below instead.
    const QSignalBlocker b1(edt_Cash), b2(edt_Card);
    edt_PayMoney->setText(dueText);
    edt_PayMoney->setReadOnly(true);
    for (QLineEdit *field : {edt_Cash, edt_Card}) {
        field->setText(QStringLiteral("0"));
        field->selectAll();
    }
    for (QLineEdit *field : {edt_RealMoney, edt_PayZero})
        field->setText(AmountText(Money()));
    edt_RealMoney->setReadOnly(true);
    edt_PayMoney->setStyleSheet(QStringLiteral("color: red"));
    edt_Cash->setStyleSheet(QStringLiteral("color: green"));
    edt_RealMoney->setStyleSheet(QStringLiteral("color: purple"));
    edt_PayZero->setStyleSheet(QStringLiteral("color: fuchsia"));
    // Whether stored value can be used is judged from due and balance alone, so an empty pair of
    // parts is passed. When it cannot be used, the field stays disabled at 0.
    const bool cardUsable = PaymentSplit{m_due, m_balance, {}}.storedValueUsable();
    edt_Card->setEnabled(cardUsable);
    edt_Card->setStyleSheet(cardUsable ? QStringLiteral("color: blue; background-color: white")
                                       : QStringLiteral("color: gray; background-color: #d4d0c8"));
    // A new payment starts with nothing received, so confirm stays off until a handler finds the
    // due covered.
    if (m_confirm)
        m_confirm->setEnabled(false);
    edt_Cash->setFocus();
}

std::optional<PaymentSplit> PaymentEntry::Confirmed()
{
    const struct {
        QLineEdit *field;
        const char *caption;
    } parts[] = {{edt_Cash, "现金金额"}, {edt_Card, "储值卡金额"}};
    for (const auto &p : parts) {
        const QString text = p.field->text().trimmed();
        // An empty part counts as zero below, and only a text that fails to parse is refused.
        if (text.isEmpty() || Money::parse(text))
            continue;
        const QString caption = QString::fromUtf8(p.caption);
        // A number too large for Money gets the range message, and any other text gets the
        // digits-only one. The first bad field, in cash-then-card order, is reported and focused.
        m_prompter.information(Money::outOfRange(text) ? Money::OutOfRangeMessage(caption)
                                                       : caption + QStringLiteral("只能为数字!"));
        FocusAndSelect(p.field);
        return std::nullopt;
    }
    return PaymentSplit{
        m_due,
        m_balance,
        {AmountOf(edt_Cash).value_or(Money()), AmountOf(edt_Card).value_or(Money())}};
}

QString PaymentEntry::cashText() const
{
    return edt_Cash->text().trimmed();
}

QString PaymentEntry::storedValueText() const
{
    return edt_Card->text().trimmed();
}

QString PaymentEntry::changeText() const
{
    return edt_PayZero->text().trimmed();
}

bool PaymentEntry::Recompute()
{
    const std::optional<Money> cash = AmountOf(edt_Cash);
    const std::optional<Money> card = AmountOf(edt_Card);
    if (!cash || !card)
        return false;
    // Both parts must parse. Otherwise false is returned and the received and change fields keep
    // what they last showed.
    const PaymentSplit split{m_due, m_balance, {*cash, *card}};
    edt_RealMoney->setText(AmountText(split.received()));
    edt_PayZero->setText(AmountText(split.change()));
    return true;
}

bool PaymentEntry::Covered() const
{
    const std::optional<Money> received = AmountOf(edt_RealMoney);
    // Reads the received amount from its field as last written; a field that does not parse counts
    // as not covered.
    return received && m_due <= *received;
}

void PaymentEntry::FocusAndSelect(QLineEdit *field)
{
    field->selectAll();
    field->setFocus();
}

void PaymentEntry::ConfirmReady()
{
    if (!m_confirm)
        return;
    // The focus moves to the confirm button so the operator can confirm next.
    m_confirm->setEnabled(true);
    m_confirm->setFocus();
}

void PaymentEntry::edt_CashChange()
{
    // An emptied cash field is put back to 0 and selected, so the next key replaces it.
    if (edt_Cash->text().trimmed().isEmpty()) {
        edt_Cash->setText(QStringLiteral("0"));
        edt_RealMoney->setText(AmountText(Money()));
        edt_PayZero->setText(AmountText(Money()));
        edt_Cash->selectAll();
        return;
    }
    // Confirm is on only while both parts parse and the received amount reaches the due.
    const bool ok = Recompute() && Covered();
    if (m_confirm)
        m_confirm->setEnabled(ok);
}

void PaymentEntry::edt_CardChange()
{
    if (edt_Card->text().trimmed().isEmpty()) {
        edt_Card->setText(QStringLiteral("0"));
        edt_RealMoney->setText(AmountText(Money()));
        edt_PayZero->setText(AmountText(Money()));
        edt_Cash->selectAll();
    } else if ((!Recompute() || !Covered()) && m_confirm) {
        m_confirm->setEnabled(false);
    }
    // Unlike a cash change, a stored-value change that leaves the due covered also hands the focus
    // to confirm.
    if (Covered())
        ConfirmReady();
}

void PaymentEntry::edt_CardExit()
{
    // The fields are brought up to date first. The limit test then passes zero cash, so only the
    // stored-value part is judged.
    Recompute();
    const std::optional<Money> card = AmountOf(edt_Card);
    if (!card)
        return;
    // A part outside PaymentSplit's limits is reported with the operator's own texts for card,
    // balance and due, and the focus goes back to the card field.
    if (!PaymentSplit{m_due, m_balance, {Money(), *card}}.storedValueWithinLimits()) {
        m_prompter.information(
            CardLimitMessage(edt_Card->text(), m_balanceText, edt_PayMoney->text()));
        FocusAndSelect(edt_Card);
    }
}

void PaymentEntry::edt_RealMoneyExit()
{
    // An empty received field is left alone. Otherwise change is received less due, so 100.00
    // received on 83.50 due shows 16.50.
    if (edt_RealMoney->text().isEmpty())
        return;
    if (const std::optional<Money> received = AmountOf(edt_RealMoney))
        edt_PayZero->setText(AmountText(*received - m_due));
}

void PaymentEntry::EnterCheck(QLineEdit *field)
{
    // When the due is covered, Enter on any part field moves to confirm.
    if (Covered()) {
        ConfirmReady();
        return;
    }
    if (field == edt_Cash) {
        m_prompter.information(QStringLiteral("收款方式中实收金额必须要大于等于应收金额!"));
        // On the cash field, the focus is put back on cash only when stored value can be used.
        if (PaymentSplit{m_due, m_balance, {}}.storedValueUsable())
            FocusAndSelect(edt_Cash);
        return;
    }
    m_prompter.information(QStringLiteral("收款方式中实收金额必须大于等于应收金额!"));
    // Enter on the received field while not covered also turns confirm off.
    if (field == edt_RealMoney && m_confirm)
        m_confirm->setEnabled(false);
    FocusAndSelect(edt_Cash);
}

bool PaymentEntry::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter never reaches the field. On the due field it moves to cash, on the change field it
        // presses confirm, and elsewhere it runs the coverage check.
        if (IsEnterKey(key)) {
            if (field == edt_PayMoney)
                edt_Cash->setFocus();
            else if (field == edt_PayZero && m_confirm)
                m_confirm->click();
            else
                EnterCheck(field);
            return true;
        }
        if (field == edt_Cash || field == edt_Card) {
            const QString typed = key->text();
            // A single printable character that AcceptsAmountKey rejects for the current text is
            // swallowed. Control keys such as Backspace and the arrows pass through.
            if (typed.size() == 1 && typed.at(0).isPrint() &&
                !AcceptsAmountKey(field->text(), typed.at(0)))
                return true;
            // The filter runs before the field applies the key, so Covered judges the amounts as
            // they stood before it.
            if (field == edt_Card && Covered())
                ConfirmReady();
        }
    } else if (event->type() == QEvent::FocusIn && (field == edt_Cash || field == edt_Card)) {
        // The whole amount is selected on entry, so that typing replaces it
        // (also after a click, which places the cursor first).
        field->selectAll();
        // A click places the cursor after FocusIn, so the selection is repeated once control
        // returns to the event loop, and only if the field still has the focus.
        QTimer::singleShot(0, field, [field] {
            if (field->hasFocus())
                field->selectAll();
        });
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // No check runs when the focus goes to another window or a popup, or while the widget is
        // hidden. So a message box opened by a check does not set off another check.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            isVisible()) {
            // The check runs once the focus has settled: its message and its
            // return of the focus must not happen inside the focus change.
            if (field == edt_Card)
                QTimer::singleShot(0, this, [this] {
                    // The dialog may have been hidden by the time the deferred check runs.
                    if (isVisible())
                        edt_CardExit();
                });
            else if (field == edt_RealMoney)
                edt_RealMoneyExit();
        }
    }
    // Every event except Enter and a swallowed key still reaches the field after this handling.
    return QWidget::eventFilter(watched, event);
}
