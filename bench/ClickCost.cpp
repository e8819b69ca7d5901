// Decoy clicks through the window's hit-testing, each followed by the repaint it causes, on the
// offscreen platform; the decoys are shown again between rounds. Prints clicks per second and
// the resident memory before and after.
#include "Application.h"
#include "Tally.h"
#include "Unit1.h"
#include "Widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

// Reads the resident size from the second field of statm, which the kernel gives in pages: 5000
// pages of 4096 bytes come out as 20000. Where the file cannot be opened the result is -1.
long ResidentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * sysconf(_SC_PAGESIZE) / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    const long clicks = argc > 1 ? std::atol(argv[1]) : 100000;
    Application->Initialize(argc, argv);
    QTimer dismiss;
    // Creating the form fires FormCreate, whose greeting is modal and holds CreateForm until it
    // closes. This timer runs inside the greeting's own event loop and closes it; it has to be
    // started before the form is created.
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    dismiss.start(1);
    Application->CreateForm(Form1);
    dismiss.stop();
    Widget(Form1)->show();
    if (!QTest::qWaitForWindowExposed(Widget(Form1)))
        return 1;

    QList<ButtonWidget *> decoys;
    // Button1 is left out: its handler shows the farewell and closes the form, which would end the
    // run.
    for (int number = 69; number >= 2; --number)
        decoys << Widget(Form1)->findChild<ButtonWidget *>(QStringLiteral("Button%1").arg(number));

    const auto play = [&](long count) {
        long done = 0;
        while (done < count) {
            for (ButtonWidget *decoy : decoys) {
                // Tested before each click, so that a count that is no multiple of the 68 decoys
                // stops partway through a round: 100 clicks are one full round and 32 more.
                if (done == count)
                    break;
                // Sent to the window, not to the button, so that the form's hit-testing has to
                // find the decoy.
                QTest::mouseClick(Widget(Form1)->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  decoy->geometry().center());
                QCoreApplication::processEvents();
                ++done;
            }
            for (ButtonWidget *decoy : decoys)
                decoy->setVisible(true);
        }
    };

    play(decoys.size() * 10); // warm-up
    const long before = ResidentKilobytes();
    // The warm-up has already added its 680 clicks to the tally, so only the difference is
    // compared with the number asked for.
    const double countBefore = ClickCount;
    QElapsedTimer timer;
    timer.start();
    play(clicks);
    const qint64 elapsed = timer.nsecsElapsed();
    const long after = ResidentKilobytes();
    if (ClickCount - countBefore != double(clicks)) {
        std::fprintf(stderr, "counted %.0f clicks, expected %ld\n", ClickCount - countBefore,
                     clicks);
        return 1;
    }
    std::printf("clicks %ld\nclicks_per_second %.0f\nrss_before_kb %ld\nrss_after_kb %ld\n", clicks,
                double(clicks) * 1e9 / double(elapsed), before, after);
    Form1->Close();
    return Application->Run();
}
