// A child frame: one document and its view inside the main frame.
#pragma once

#include <QMdiSubWindow>
#include <memory>

class CMutagFilterDoc;
class CMutagView;

class CMutChildWnd : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CMutChildWnd(std::unique_ptr<CMutagFilterDoc> doc, QWidget* parent = nullptr);
    ~CMutChildWnd() override;
    CMutagFilterDoc* Document() const { return m_doc.get(); }
    CMutagView* View() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CMutagFilterDoc> m_doc;
    CMutagView* m_view; // the frame's widget
};
