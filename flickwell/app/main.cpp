/*
 * Runs the recorder inside a QApplication that is built before it and destroyed after it.
 */
#include "RecorderApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    flickwell::CRecorderApp recorder;
    return recorder.Run(app, argc, argv);
}
