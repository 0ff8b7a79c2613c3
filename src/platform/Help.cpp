/*
 * Shows sections of an HTML file in a single reusable window, driven by numbered commands. A
 * command is turned into a section name, which is checked against the anchors found in the file
 * before the window is created or changed. The window may be deleted by its close button, by Quit
 * or along with its parent, so each request first tests the guarded pointer and builds a new
 * window when needed.
 */
#include "platform/Help.h"

#include "platform/AppInfo.h"
#include "platform/ApplicationFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace bx::platform {

namespace {

const QString kHelpOnHelp = QStringLiteral("help-on-help");

// An anchor may sit on a block's own format or on a text fragment inside it, so both are searched;
// a name found twice is kept once.
QStringList anchorsOf(const QTextDocument &document)
{
    QStringList anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        anchors << block.charFormat().anchorNames();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            anchors << it.fragment().charFormat().anchorNames();
    }
    anchors.removeDuplicates();
    return anchors;
}

} // namespace

QStringList helpSections(const QString &helpFile)
{
    QFile file(helpFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return anchorsOf(document);
}

QString helpFilePath()
{
    const QString name = appInfo().helpFile;
    if (name.isEmpty())
        return QString();
    // Only the last suffix is dropped, so "a.b.hlp" becomes "a.b.html".
    const QString base = QFileInfo(name).completeBaseName();
    return applicationFolder() + QLatin1Char('/') + base + QStringLiteral(".html");
}

HelpEngine &helpEngine()
{
    static HelpEngine engine;
    return engine;
}

HelpEngine::~HelpEngine()
{
    // The one engine outlives the application object; a window can only be
    // deleted while the application still exists.
    if (QCoreApplication::instance())
        delete m_window.data();
}

QWidget *HelpEngine::window() const
{
    return m_window.data();
}

bool HelpEngine::call(QWidget *owner, const QString &helpFile, int command, long context)
{
    switch (command) {
    case ShowContext:
        return show(owner, helpFile, QString::number(context));
    case Contents:
        return show(owner, helpFile, QString());
    case HelpOnHelp:
        return show(owner, helpFile, kHelpOnHelp);
    case Quit:
        // Deleting the window clears the guarded pointer, and deleting null does nothing, so Quit
        // also works with no window open.
        delete m_window.data();
        m_section.clear();
        return true;
    default:
        return false;
    }
}

bool HelpEngine::show(QWidget *owner, const QString &helpFile, const QString &section)
{
    if (!QFileInfo(helpFile).isFile())
        return false;
    // The anchors are read again for another file or after the window has gone; while it stays
    // open, changes to the same file are not noticed here.
    if (m_file != helpFile || !m_window) {
        m_sections = helpSections(helpFile);
        m_file = helpFile;
    }
    // A refusal leaves the window as it was, though m_file may already name the new file. The
    // browser's own source is therefore compared below, not m_file.
    if (!section.isEmpty() && !m_sections.contains(section))
        return false;

    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Window);
        m_window->setObjectName(QStringLiteral("bx_help_window"));
        // Closing deletes the window and its browser. m_browser is not guarded and keeps its old
        // address, so it may be used only after m_window has been tested.
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setWindowTitle(appInfo().title + QStringLiteral(" Help"));
        m_window->resize(640, 480);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_browser = new QTextBrowser(m_window);
        m_browser->setOpenExternalLinks(false);
        layout->addWidget(m_browser);
        m_browser->setSource(QUrl::fromLocalFile(helpFile));
    } else if (m_browser->source() != QUrl::fromLocalFile(helpFile)) {
        m_browser->setSource(QUrl::fromLocalFile(helpFile));
    }
    // The help window belongs to the screen that asked, so that it stays
    // usable while that screen runs modally.
    QWidget *top = owner ? owner->window() : nullptr;
    // Changing the parent hides a window, so show() must come after this step.
    if (top != m_window->parentWidget())
        m_window->setParent(top, Qt::Window);

    if (section.isEmpty())
        m_browser->moveCursor(QTextCursor::Start);
    else
        m_browser->scrollToAnchor(section);
    m_section = section;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

} // namespace bx::platform
