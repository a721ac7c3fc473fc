#pragma once

#include "data/QuerySource.h"
#include "data/Refusal.h"

#include <Qt>

class Database;
class DataGridWidget;
class Prompter;
class QColor;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPixmap;
class QLineEdit;
class QPushButton;
class QWidget;

// Small helpers the windows share.

// Fills a drop-down list with the first column of a select (the list is
// emptied first); a second column, when the select has one, becomes each
// entry's data (the row's id). Throws DbError.
void FillComboBox(QComboBox *box, Database &db, const QuerySource &source);
// The id of the row chosen in a list whose first entry is 全部 (every one):
// 0 for 全部, for no entry or for a list without ids.
qint64 ChosenIdOrAll(const QComboBox *box);

// An edit box named `name` taking at most `maxLength` characters, shown as
// '*' when it holds a password.
QLineEdit *MakeLineEdit(QWidget *parent, const char *name, int maxLength, bool password = false);

// Shows a refusal's message and moves the focus to the named control of
// `form` (selecting the text of an edit box).
void ShowRefusal(Prompter &prompter, QWidget *form, const Refusal &refusal);

// Moves the focus to the named control of `form`.
void FocusControl(QWidget *form, const QString &name);

// A push button named `name` that Enter does not press unless it has the
// focus (no default button).
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption);

// The caption of a control, naming it as its buddy; right-aligned unless
// told otherwise.
QLabel *MakeCaption(const QString &text, QWidget *buddy, QWidget *parent,
                    Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);

// A read-only grid named `name`.
DataGridWidget *MakeGrid(QWidget *parent, const char *name);

// True for the Return and Enter keys.
bool IsEnterKey(const QKeyEvent *key);
// A dialog's Enter: presses the focused button when it is enabled and
// nothing else (no default button). True when `event` was Enter (it is
// accepted then); the caller passes other keys on.
bool PressFocusedButton(QWidget *form, QKeyEvent *event);

// A window's heading: bold, centred, `pixelSize` pixels high.
QLabel *MakeHeading(QWidget *parent, const QString &text, int pixelSize = 22);

// Places `form` in the middle of the screen it is on.
void CenterOnScreen(QWidget *form);

// A square picture of `size` pixels: `text` in white on a rounded tile
// shaded from `top` to `bottom` (the same colour for a flat tile).
QPixmap TilePicture(int size, const QString &text, const QColor &top, const QColor &bottom);
