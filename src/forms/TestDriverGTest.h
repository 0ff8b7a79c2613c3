#pragma once
// Included by a GoogleTest program: every fault that the layer's test aids
// find (TestDriver, ScriptedMessages) becomes a failure of the running test,
// and the offscreen platform's notes on what it cannot do stay quiet.
#include "forms/TestDriver.h"

#include <QtGlobal>
#include <gtest/gtest.h>

namespace bx::forms::detail {
inline QtMessageHandler g_previousHandler = nullptr;
inline const bool kGTestReporter = [] {
    setTestFailureReporter([](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    g_previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (g_previousHandler)
            g_previousHandler(type, context, message);
    });
    return true;
}();
} // namespace bx::forms::detail
