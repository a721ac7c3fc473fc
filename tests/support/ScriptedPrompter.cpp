/*
 * Records every prompt in the prompter's public lists, in order, and answers from its queues:
 * question and confirm take from answers (true when it is empty), and textInput takes from texts
 * (std::nullopt when it is empty).
 */
#include "support/ScriptedPrompter.h"

void ScriptedPrompter::information(const QString &text)
{
    messages << text;
}

void ScriptedPrompter::error(const QString &text)
{
    messages << QStringLiteral("错误:") + text;
}

bool ScriptedPrompter::question(const QString &text, const QString &title)
{
    messages << text;
    titles << title;
    return answers.isEmpty() ? true : answers.dequeue();
}

bool ScriptedPrompter::confirm(const QString &text, const QString &title)
{
    messages << text;
    titles << title;
    return answers.isEmpty() ? true : answers.dequeue();
}

std::optional<QString> ScriptedPrompter::textInput(const QString &title, const QString &label,
                                                   const QString &)
{
    messages << title + QLatin1Char('|') + label;
    return texts.isEmpty() ? std::nullopt : texts.dequeue();
}
