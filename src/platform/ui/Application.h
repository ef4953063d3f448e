#pragma once

#include <QApplication>

namespace ui {

// The program's application object: an error that a screen does not catch
// ends in the application's error box (titled with the application title)
// instead of ending the program; a report cancelled while it was laid out
// (TReportCancelled) ends there without a word.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ui
