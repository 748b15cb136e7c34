// The texts that brand the recorder.
#pragma once

#include <QString>

namespace flickwell {

// The names are more than display texts: companyName and recorderName also form the library
// folder's path, and recorderName is the name a running instance is found by, so changing them
// affects both.
struct CProductInfo {
    QString companyName = "Orlenby";
    QString productName = "Vidlore";
    QString recorderName = "Vidlore Recorder";
    QString editorName = "Vidlore Producer";
    QString editorExecutable = "VlrProd.exe";
    QString productWebAddress = "https://vidlore.example.org/";
    QString webLinkText = "Orlenby on the Web";
    QString webLinkAddress = "https://orlenby.example.org/";
    QString supportAddress = "support@orlenby.example.org";
    QString version = "2.1.1";
    QString buildDate = "Oct 31 2000";
};

const CProductInfo& ProductInfo();

} // namespace flickwell
