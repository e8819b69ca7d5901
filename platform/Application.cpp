#include "Application.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

namespace {

TApplication g_application;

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
    std::fprintf(
        stderr, "%s: cannot open a display for the game window; start it from a desktop session.\n",
        g_programName.constData());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

// Screen readers announce a form as a window of its own, not as a bare pane.
QAccessibleInterface *AccessibleForm(const QString &className, QObject *object)
{
    if (className == QLatin1String(TForm::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TApplication *const Application = &g_application;

String ApplicationTitleFor(const String &executablePath)
{
    String title = QFileInfo(executablePath).fileName();
    title.truncate(title.indexOf(QLatin1Char('.')) < 0 ? title.size()
                                                       : title.indexOf(QLatin1Char('.')));
    if (title.isEmpty())
        return title;
    const qsizetype first = title.at(0).isHighSurrogate() && title.size() > 1 ? 2 : 1;
    return title.left(first) + title.mid(first).toLower();
}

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
        // Forms scale themselves to the screen's density; the toolkit must not do it again.
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
        m_ownApplication = std::make_unique<QApplication>(m_argc, m_argv);
        qInstallMessageHandler(previous);
        for (const auto &[type, message] : std::exchange(g_startupMessages, {}))
            qt_message_output(type, QMessageLogContext(), message);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(AccessibleForm);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // Stand-ins chosen for the fonts forms ask for by name where those are not installed: a
    // plain sans whose 11-pixel text is 13 pixels high, and a casual hand for the display face.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Kristen ITC"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
    QFont classic(QStringLiteral("MS Sans Serif"));
    classic.setPixelSize(11);
    QApplication::setFont(classic);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    m_title = ApplicationTitleFor(QCoreApplication::applicationFilePath());
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    TForm *created = form.get();
    m_forms.push_back(std::move(form));
    created->Loaded();
    emit created->OnCreate();
    if (!m_mainForm)
        m_mainForm = created;
}

int TApplication::Run()
{
    int exitCode = 0;
    if (m_mainForm && !m_terminated) {
        m_mainForm->show();
        m_mainForm->activateWindow();
        m_running = true;
        exitCode = QApplication::exec();
        m_running = false;
    }
    m_mainForm = nullptr;
    m_forms.clear();
    m_terminated = false;
    m_ownApplication.reset();
    return exitCode;
}

void TApplication::Terminate()
{
    m_terminated = true;
    if (m_running)
        QCoreApplication::exit(0);
}

void TApplication::FormClosed(TForm *form)
{
    if (form == m_mainForm)
        Terminate();
}
