#include "Application.h"

#include "CancelledTouches.h"
#include "Message.h"
#include "StandInFonts.h"
#include "Title.h"
#include "Widgets.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStyleFactory>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

TApplication g_application;

// Every event, in the main loop and in the nested loops of modal boxes, passes through here: the
// one place where an exception that escapes a handler can be caught before it reaches the
// toolkit, which would end the process.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            Application->HandleException(std::current_exception());
            return false;
        }
    }
};

// Without a display Qt would abort with a core dump; the user gets one readable line instead.
// Everything Qt says while it starts is held back until it is clear whether it started.
QList<std::pair<QtMsgType, QString>> g_startupMessages;
QByteArray g_programName;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg) {
        g_startupMessages.append({type, message});
        return;
    }
    // Only a missing display gets the friendly line; any other failure to start (a missing
    // platform plugin, say) reaches the user as the toolkit tells it.
    const bool noDisplay =
        std::any_of(g_startupMessages.cbegin(), g_startupMessages.cend(), [](const auto &held) {
            return held.second.contains(QLatin1String("could not connect to display")) ||
                   held.second.contains(QLatin1String("Failed to create wl_display"));
        });
    if (!noDisplay) {
        for (const auto &held : std::exchange(g_startupMessages, {}))
            std::fprintf(stderr, "%s\n", qPrintable(held.second));
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    std::fprintf(
        stderr, "%s: cannot open a display for the game window; start it from a desktop session.\n",
        g_programName.constData());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

// Screen readers announce a form as a window of its own, not as a bare pane.
QAccessibleInterface *AccessibleForm(const QString &className, QObject *object)
{
    if (className == QLatin1String(FormWidget::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TApplication *const Application = &g_application;

struct TApplication::Toolkit
{
    GuardedApplication application;
};

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(int argc, char *argv[])
{
    m_terminated = false;
    if (!qApp) {
        static char fallbackName[] = "Project1";
        m_argv[0] = argc > 0 && argv && argv[0] ? argv[0] : fallbackName;
        m_argc = 1;
        g_programName = QFileInfo(QString::fromLocal8Bit(m_argv[0])).fileName().toLocal8Bit();
        const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
        m_toolkit.reset(new Toolkit{{m_argc, m_argv}});
        qInstallMessageHandler(previous);
        for (const auto &[type, message] : std::exchange(g_startupMessages, {}))
            qt_message_output(type, QMessageLogContext(), message);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    CancelledTouches::Install(qApp);
    // The desktop ties the windows to the game's entry by it: the app id on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral(APP_ID));
    QAccessible::installFactory(AccessibleForm);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    StandInFonts::Install();
    QFont classic = StandInFonts::Resolved(QFont(QStringLiteral("MS Sans Serif")));
    classic.setPixelSize(11);
    QApplication::setFont(classic);
    // Read as a picture: an icon file without a suffix would have its type looked up in the MIME
    // database, which takes a third of a second to load on Windows.
    QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/MAINICON"))));
}

int TApplication::Run()
{
    int exitCode = 0;
    if (m_mainForm && !m_terminated) {
        Widget(m_mainForm)->show();
        Widget(m_mainForm)->activateWindow();
        m_running = true;
        exitCode = QApplication::exec();
        m_running = false;
    }
    m_mainForm = nullptr;
    m_forms.clear();
    m_terminated = false;
    if (m_toolkit && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The game is over, its windows gone: it ends here, as the toolkit's Wayland client can
        // hang for good tearing its connection down (its destructor waits for its event thread,
        // which waits in libwayland for a read that never comes; seen under load on GNOME's
        // compositor), and nothing of its teardown is the game's.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    m_toolkit.reset();
    return exitCode;
}

void TApplication::Terminate()
{
    m_terminated = true;
    if (m_running)
        QCoreApplication::exit(0);
}

// The last resort when even the error box fails: one line on standard error.
void TApplication::ReportUnshown(const String &text) noexcept
{
    std::fprintf(stderr, "%s: %s\n", g_programName.constData(),
                 ToQt(text).toLocal8Bit().constData());
    std::fflush(stderr);
}

String TApplication::Title() const
{
    return FromQt(ApplicationTitle());
}

// Once the failed event is over: it may have been a paint or a press in progress.
void TApplication::ShowErrorsLater()
{
    QMetaObject::invokeMethod(
        qApp, [this] { ShowPendingErrors(); }, Qt::QueuedConnection);
}
