#include "Message.h"

#include "Application.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int Margin = 12;

class MessageBox : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    // Centred with its frame, which is only known once the box is on screen.
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            if (const QScreen *shown = screen())
                move(shown->availableGeometry().center() - frameGeometry().center() + pos());
        });
    }
};

} // namespace

void ShowMessage(const String &text)
{
    MessageBox box(QApplication::activeWindow());
    box.setWindowTitle(Application->Title());
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *message = new QLabel(text, &box);
    message->setObjectName(QStringLiteral("message"));
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::NoTextInteraction);

    auto *ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setFixedSize(75, 23);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);

    const QScreen *screen = box.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const int widest = area.width() / 2 - 2 * Margin;
    const int natural = message->sizeHint().width();
    if (natural > widest) {
        message->setWordWrap(true);
        message->setFixedWidth(widest);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(&box);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Margin);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(message);
    layout->addLayout(buttons);

    box.adjustSize();
    box.move(area.center() - box.rect().center());
    ok->setFocus();
    box.exec();
}
