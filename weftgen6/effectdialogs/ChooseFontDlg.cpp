/*
 * Lets the user pick a face and one of four styles with a live sample, and converts phrases
 * between code page 1252 bytes and QString. The dialog keeps the font it was given in m_font;
 * Font() lays the chosen face, weight and slant over a copy of it. ChooseFontDlg wraps this in a
 * modal run that changes the caller's font on OK alone.
 */
#include "ChooseFontDlg.h"

#include "Fonts.h"
#include "Text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order is a code that the constructor, Font and ShowSample rely on: index 2 and above is
// bold, an odd index is italic.
const char* const kStyles[4] = {"Regular", "Italic", "Bold", "Bold Italic"};

} // namespace

CChooseFontDlg::CChooseFontDlg(const gdi::LOGFONT& font, QWidget* parent) : QDialog(parent), m_font(font)
{
    setWindowTitle("Font");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Font:", this));
    m_faces = new QListWidget(this);
    m_faces->setObjectName("faces");
    // The row is found by comparing with the installed names, so the font's own name first goes
    // through FontFaceFor.
    const std::string current = gdi::FontFaceFor(gdi::FaceNameOf(font));
    for (const std::string& face : gdi::InstalledFontFaces()) {
        m_faces->addItem(QString::fromStdString(face));
        if (face == current)
            m_faces->setCurrentRow(m_faces->count() - 1);
    }
    // With no match the first face is selected; an empty list stays without a current row.
    if (m_faces->currentRow() < 0 && m_faces->count() > 0)
        m_faces->setCurrentRow(0);
    layout->addWidget(m_faces);
    layout->addWidget(new QLabel("Font style:", this));
    m_style = new QComboBox(this);
    m_style->setObjectName("style");
    for (const char* s : kStyles)
        m_style->addItem(s);
    // Weight 700 with italic gives 2 + 1 = 3, "Bold Italic". A weight of 500 falls under 600 and
    // shows as "Regular".
    m_style->setCurrentIndex((font.lfWeight >= 600 ? 2 : 0) + (font.lfItalic ? 1 : 0));
    layout->addWidget(m_style);
    m_sample = new QLabel("AaBbYyZz 0123", this);
    m_sample->setObjectName("sample");
    m_sample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumHeight(48);
    layout->addWidget(m_sample);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Connected once the lists are filled: selecting a row earlier would call ShowSample before
    // m_style and m_sample exist. That is why the constructor calls it once itself at the end.
    connect(m_faces, &QListWidget::currentRowChanged, this, &CChooseFontDlg::ShowSample);
    connect(m_style, &QComboBox::currentIndexChanged, this, &CChooseFontDlg::ShowSample);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing to choose without an installed font.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(m_faces->count() > 0);
    ShowSample();
}

gdi::LOGFONT CChooseFontDlg::Font() const
{
    gdi::LOGFONT font = m_font;
    // Without a current item the face of m_font is kept.
    if (const QListWidgetItem* item = m_faces->currentItem())
        gdi::SetFaceName(font, item->text().toStdString());
    // The weight is snapped to the style, so 500 comes back as 400 and 600 as 700 even if the user
    // changed nothing.
    font.lfWeight = m_style->currentIndex() >= 2 ? 700 : 400;
    font.lfItalic = m_style->currentIndex() % 2 ? 1 : 0;
    return font;
}

void CChooseFontDlg::ShowSample()
{
    if (const QListWidgetItem* item = m_faces->currentItem()) {
        // The sample is drawn at a fixed 16 points, whatever height the font carries.
        QFont f(item->text(), 16, m_style->currentIndex() >= 2 ? QFont::Bold : QFont::Normal,
                m_style->currentIndex() % 2 != 0);
        m_sample->setFont(f);
    }
}

bool ChooseFontDlg(gdi::LOGFONT& font, QWidget* parent)
{
    CChooseFontDlg dlg(font, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    font = dlg.Font();
    return true;
}

QString PhraseText(const char* phrase, size_t size)
{
    QString text;
    // Stops at size as well as at the terminator, so a phrase that fills its array needs no '\0'.
    // The cast to uint8_t keeps high bytes positive: 0xE9 is passed as 233, not as -23 where char
    // is signed.
    for (size_t i = 0; i < size && phrase[i] != '\0'; ++i)
        text += QChar(gdi::text::FromCodePage1252(uint8_t(phrase[i])));
    return text;
}

std::string PhraseBytes(const QString& text)
{
    std::string bytes;
    // Works per UTF-16 unit, so a character stored as a surrogate pair yields two bytes.
    for (const QChar c : text) {
        const int b = gdi::text::ToCodePage1252(c.unicode());
        // A result of 0 also becomes '?', since a zero byte would end the phrase when PhraseText
        // reads it back.
        bytes += b > 0 ? char(b) : '?';
    }
    return bytes;
}
