#include "MutagFilterDoc.h"

#include "BmpDialog.h"
#include "ImageLoad.h"
#include "MutagView.h"
#include "ZaprinApp.h"

#include <QApplication>
#include <QWidget>
#include <filesystem>

CMutagFilterDoc::~CMutagFilterDoc()
{
    if (!m_name.empty() && TheApp())
        TheApp()->DecrementDocCount();
}

bool CMutagFilterDoc::OpenImage(const std::optional<std::string>& path)
{
    std::string file;
    if (path) {
        file = *path;
    } else {
        const auto chosen = CBmpDialog::GetOpenImage(QApplication::activeWindow());
        if (!chosen)
            return false;
        file = *chosen;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<PackedDib> packed = LoadImageFile(file);
    QApplication::restoreOverrideCursor();
    if (!packed)
        return false;
    const std::string stem = std::filesystem::path(file).filename().string();
    std::string name = stem;
    if (TheApp()) {
        const int same = TheApp()->CountDocumentsNamed(stem);
        if (same > 0)
            name = stem + ":" + std::to_string(same + 1);
    }
    if (!SetDocBitmap(*packed, name))
        return false;
    m_path = file;
    if (TheApp())
        TheApp()->AddToMROList(file);
    return true;
}

bool CMutagFilterDoc::SetDocBitmap(const PackedDib& packed, const std::string& name)
{
    if (!m_pView || !m_pView->SetViewBitmap(packed))
        return false;
    m_name = name;
    UpdateTitle(m_pView->Zoom());
    return true;
}

std::string CMutagFilterDoc::Title(int zoom) const
{
    return m_name + " (" + std::to_string(zoom) + "%)";
}

void CMutagFilterDoc::UpdateTitle(int zoom)
{
    if (m_pView)
        m_pView->SetFrameTitle(QString::fromStdString(Title(zoom)));
}
