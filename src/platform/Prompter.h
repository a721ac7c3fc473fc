#pragma once

#include <QString>
#include <optional>

// Every message box of the program goes through this interface, so that
// windows can be driven by tests with scripted answers.
class Prompter
{
public:
    // The title of a box whose caller names none.
    static inline const QString DefaultTitle = QStringLiteral("提示");
    // The program's own name on the questions that carry it.
    static inline const QString VendorTitle = QStringLiteral("百纳软件");
    static inline const QString MemberSoftwareTitle = QStringLiteral("百纳会员软件");

    virtual ~Prompter() = default;

    // A plain message with an OK button.
    virtual void information(const QString &text) = 0;
    // A database or system error shown the way the platform shows errors.
    virtual void error(const QString &text) = 0;
    // Yes/No question under the box title `title`; true for Yes.
    virtual bool question(const QString &text, const QString &title) = 0;
    bool question(const QString &text) { return question(text, DefaultTitle); }
    // OK/Cancel confirmation under the box title `title`; true for OK.
    virtual bool confirm(const QString &text, const QString &title) = 0;
    bool confirm(const QString &text) { return confirm(text, DefaultTitle); }
    // Asks for one line of text; nothing when the operator cancels.
    virtual std::optional<QString> textInput(const QString &title, const QString &label,
                                             const QString &initial = QString()) = 0;
};
