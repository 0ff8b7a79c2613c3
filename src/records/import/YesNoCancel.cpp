/*
 * Asks a three-way question and hands the answer back as one of the program's reply numbers. An
 * installed service answers first and no window is built; otherwise a modal message box opens over
 * the active screen, or the active window if there is no screen, and its clicked button is
 * translated.
 */
#include "records/import/YesNoCancel.h"

#include "forms/MessageBox.h"
#include "forms/Screens.h"

#include <QApplication>
#include <QMessageBox>

namespace bx::records {

namespace {

bx::forms::MessageService *g_service = nullptr;

} // namespace

int yesNoCancelBox(const QString &text, const QString &title)
{
    if (g_service)
        return g_service->show(text, 3, title);
    QWidget *parent = bx::forms::Screens::active() ? bx::forms::Screens::active() : QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setText(lines);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the window's close button count as Cancel, so they reach the default case below.
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return bx::forms::ReplyYes;
    case QMessageBox::No: return bx::forms::ReplyNo;
    default: return kReplyCancel;
    }
}

void setYesNoCancelService(bx::forms::MessageService *service) { g_service = service; }

} // namespace bx::records
