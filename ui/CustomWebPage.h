#pragma once

#include <QString>
#include <QUrl>
#include <QWebPage>

class QWebFrame;

// The page of a launcher web view: a server's page as far as the launcher lets it go. Its
// scripts show no boxes, choose no files and open no connections of their own past the page's
// network access (WebSockets and workers are gone before the first script runs). An offline copy
// is shown without scripts, as a document of the address that it was saved under, and nothing in
// it moves the page any more.
class CustomWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit CustomWebPage(QObject* parent);

    // A page from the server, with its scripts.
    void loadPage(const QUrl& url);
    void showCopy(const QString& html, const QUrl& savedUnder);
    bool isShowingCopy() const { return showingCopy; }

signals:
    // At the first box of a load that a script asked for.
    void signalBoxRefused();

protected:
    bool acceptNavigationRequest(
        QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;
    QString chooseFile(QWebFrame* originatingFrame, const QString& oldFile) override;
    void javaScriptAlert(QWebFrame* originatingFrame, const QString& message) override;
    bool javaScriptConfirm(QWebFrame* originatingFrame, const QString& message) override;
    bool javaScriptPrompt(QWebFrame* originatingFrame, const QString& message,
        const QString& defaultValue, QString* result) override;

private:
    void guard(QWebFrame* frame);
    void refuseBox();

    bool showingCopy = false;
    bool boxRefused = false;
};
