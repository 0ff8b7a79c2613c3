#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>

class QTextBrowser;
class QWidget;

namespace bx::platform {

// The help engine: an HTML help file with one section per context id, shown
// in a help window of ours. A section is an anchor named by the context id in
// decimal (<h2 id="1050"> or <a name="1050">); "help-on-help" is the section
// on using help; the contents are the top of the file.
class HelpEngine
{
public:
    enum Command : int { ShowContext = 1, Quit = 2, Contents = 3, HelpOnHelp = 4 };

    ~HelpEngine();

    // Carries out one command on helpFile for the screen `owner`; false when
    // the engine refuses (no such file or section, unknown command). Quit
    // closes the help window and always succeeds.
    bool call(QWidget *owner, const QString &helpFile, int command, long context);

    // The help window while it is open, and the section it was last asked for
    // ("" for the contents).
    QWidget *window() const;
    QString currentSection() const { return m_section; }

private:
    bool show(QWidget *owner, const QString &helpFile, const QString &section);

    QPointer<QWidget> m_window;
    QTextBrowser *m_browser = nullptr;
    QString m_file;
    QStringList m_sections;
    QString m_section;
};

// The program's one help engine.
HelpEngine &helpEngine();

// The help file as the help engine opens it: the application's help file
// name with ".html" in place of ".hlp", in the application folder; empty when
// the application has no help file (help is off).
QString helpFilePath();

// The section names (anchors) of an HTML help file.
QStringList helpSections(const QString &helpFile);

} // namespace bx::platform
