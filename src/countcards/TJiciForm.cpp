/*
 * The count-card start window: a row of tool buttons above a painted picture, with a status bar
 * underneath. addButton builds each button with a generated tile icon. Every button except BitBtn9
 * emits windowRequested with its object name, so the receiver of that signal decides what to open.
 * BitBtn9 only closes the window. Centring happens on program-initiated shows only.
 */
#include "countcards/TJiciForm.h"

#include "widgets/FormWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// One colour is passed as both colour arguments of TilePicture, for every button.
const QColor ButtonColour(70, 140, 120);

// The large picture under the buttons: a calm gradient with the window's
// subject.
class Picture : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient runs from the top edge, y = 0, to the bottom edge, y = height().
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(226, 242, 236));
        g.setColorAt(1, QColor(164, 208, 192));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPixelSize(40);
        f.setBold(true);
        p.setFont(f);
        // An alpha of 120 out of 255 keeps the caption faint over the gradient.
        p.setPen(QColor(40, 110, 90, 120));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("计次卡"));
    }
};

} // namespace

TJiciForm::TJiciForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TJiciForm"));
    setWindowTitle(QStringLiteral("计次卡"));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 2, 2, 2); // the bar starts with an 8-pixel gap
    // Zero spacing puts the buttons edge to edge.
    buttons->setSpacing(0);
    BitBtn1 = addButton(bar, "BitBtn1", QStringLiteral("建卡"));
    BitBtn2 = addButton(bar, "BitBtn2", QStringLiteral("计次消费"));
    BitBtn4 = addButton(bar, "BitBtn4", QStringLiteral("计次查询"));
    BitBtn5 = addButton(bar, "BitBtn5", QStringLiteral("会员"));
    BitBtn6 = addButton(bar, "BitBtn6", QStringLiteral("充次"));
    BitBtn7 = addButton(bar, "BitBtn7", QStringLiteral("计次项目"));
    BitBtn8 = addButton(bar, "BitBtn8", QStringLiteral("计次统计"));
    BitBtn9 = addButton(bar, "BitBtn9", QStringLiteral("退出计次"));
    BitBtn3 = addButton(bar, "BitBtn3", QStringLiteral("计次退货"));
    // A hidden widget takes no room in a Qt layout, so the bar shows eight buttons.
    BitBtn3->setVisible(false);
    buttons->addStretch();

    auto *picture = new Picture(this);
    picture->setObjectName(QStringLiteral("Image1"));

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // Each pair is a panel's text and its minimum width in pixels; the first panel starts empty.
    const std::pair<QString, int> panels[] = {{QString(), 50},
                                              {QStringLiteral(" 计次卡"), 300},
                                              {QStringLiteral(" 百纳会员管理软件"), 50}};
    int n = 0;
    for (const auto &[text, width] : panels) {
        auto *panel = new QLabel(text, status);
        // The pre-increment numbers the panels StatusPanel1 to StatusPanel3.
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(++n));
        panel->setMinimumWidth(width);
        status->addWidget(panel);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(picture, 1);
    layout->addWidget(status);
    setFixedSize(620, 420);

    connect(BitBtn9, &QToolButton::clicked, this, &QDialog::close);
}

QToolButton *TJiciForm::addButton(QWidget *bar, const char *name, const QString &caption)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    // The icon is a 36-pixel tile showing the caption's first character; for example, "建卡" gives
    // "建".
    button->setIcon(QIcon(TilePicture(36, caption.left(1), ButtonColour, ButtonColour)));
    button->setIconSize(QSize(36, 36));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(62, 66);
    button->setAutoRaise(true);
    // Relies on the bar already having its layout (set in the constructor before any button is
    // added); without one, layout() would be null here.
    bar->layout()->addWidget(button);
    // BitBtn9 is left out because the constructor connects it to close, so it never emits
    // windowRequested.
    if (button->objectName() != QLatin1String("BitBtn9")) {
        connect(button, &QToolButton::clicked, this,
                [this, button] { emit windowRequested(button->objectName()); });
    }
    return button;
}

void TJiciForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore, keep the window wherever the user moved it.
    if (!event->spontaneous())
        CenterOnScreen(this);
}
