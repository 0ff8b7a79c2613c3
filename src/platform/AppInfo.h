#pragma once
#include <QString>

namespace bx::platform {

// The program's own version and project information, fixed at build time.
struct AppInfo
{
    QString title;            // "Bursalix"
    QString productName;      // "bursalix32v2": also the settings store's application name
    int major = 0;
    int minor = 0;
    int revision = 0;
    QString companyName;
    QString legalCopyright;
    QString legalTrademarks;
    QString comments;
    QString helpFile;         // "Bursalixhelp.hlp" as the program knows it; empty switches help off
    QString shippedDataDir;   // where the build laid out the shipped data
};

const AppInfo &appInfo();

} // namespace bx::platform
