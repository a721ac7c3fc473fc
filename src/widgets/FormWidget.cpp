/*
 * Builds the small widgets and moves the windows share: list boxes filled from a select, named
 * edit boxes, buttons, captions, grids and headings, focus moves after a refusal, Enter handling
 * and a shaded tile picture. Each helper stands alone and keeps no state, and every widget made
 * here is given the parent passed in. FocusControl finds controls by the object names set here, so
 * a refusal's focus name must match one of them.
 */
#include "widgets/FormWidget.h"

#include "data/Database.h"
#include "platform/Prompter.h"
#include "widgets/DataGridWidget.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSqlRecord>

void FillComboBox(QComboBox *box, Database &db, const QuerySource &source)
{
    // The select runs and all its rows are read before the box is emptied.
    QSqlQuery q = db.exec(source.sql, source.binds);
    // With a single column, each entry's data is an invalid QVariant, which ChosenIdOrAll turns
    // into 0.
    const bool withIds = q.record().count() > 1;
    QList<QPair<QString, QVariant>> items;
    while (q.next())
        items.append({q.value(0).toString(), withIds ? q.value(1) : QVariant()});
    box->clear();
    for (const auto &[text, data] : items)
        box->addItem(text, data);
}

qint64 ChosenIdOrAll(const QComboBox *box)
{
    // Index 0 is the 全部 entry and -1 means no entry; both give 0, as does an entry whose data does
    // not convert to a number.
    return box->currentIndex() > 0 ? box->currentData().toLongLong() : 0;
}

QLineEdit *MakeLineEdit(QWidget *parent, const char *name, int maxLength, bool password)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void FocusControl(QWidget *form, const QString &name)
{
    // A refusal without a focus name, or a missing form, moves nothing.
    if (name.isEmpty() || !form)
        return;
    QWidget *w = form->findChild<QWidget *>(name);
    if (!w)
        return;
    w->setFocus();
    // Selecting the text lets the operator type over the refused value at once.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->selectAll();
}

void ShowRefusal(Prompter &prompter, QWidget *form, const Refusal &refusal)
{
    prompter.information(refusal.message);
    FocusControl(form, refusal.focus);
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLabel *MakeCaption(const QString &text, QWidget *buddy, QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setAlignment(alignment);
    return label;
}

DataGridWidget *MakeGrid(QWidget *parent, const char *name)
{
    auto *grid = new DataGridWidget(parent);
    grid->setObjectName(QLatin1String(name));
    return grid;
}

void CenterOnScreen(QWidget *form)
{
    // The form's own centre is subtracted from the free area's centre. For example, a 400x300 form
    // on a 1024x728 area has centres (199,149) and (512,364), so it moves to (313,215). Nothing
    // moves when no screen is known.
    if (const QScreen *s = form->screen())
        form->move(s->availableGeometry().center() - form->rect().center());
}

QPixmap TilePicture(int size, const QString &text, const QColor &top, const QColor &bottom)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, size, size);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.setBrush(shade);
    p.setPen(Qt::NoPen);
    // The tile is inset 2 pixels on each side, and its corners are rounded by a fifth of the size,
    // which is 12 pixels for a 60 pixel tile.
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), size / 5.0, size / 5.0);
    QFont f;
    // The text is 11/20 of the tile in whole pixels, so a 60 pixel tile gives 33.
    f.setPixelSize(size * 11 / 20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return pixmap;
}

bool IsEnterKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool PressFocusedButton(QWidget *form, QKeyEvent *event)
{
    if (!IsEnterKey(event))
        return false;
    // A focused but disabled button is not pressed, yet Enter is still accepted and reported as
    // handled.
    if (auto *button = qobject_cast<QPushButton *>(form->focusWidget());
        button && button->isEnabled())
        button->click();
    event->accept();
    return true;
}

QLabel *MakeHeading(QWidget *parent, const QString &text, int pixelSize)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
