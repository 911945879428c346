#pragma once

#include <QString>

class QNetworkReply;

// Whether a finished reply holds the whole document that was asked for.
namespace TransferCheck {
// Why the reply does not hold it, or the empty text, for a reply whose body has been read off as
// it came: received bytes as the server sent them (Qt left any decoding to the reader). Beyond
// a network error: a reply whose HTTP status is outside 2xx (redirections are not followed, and
// Qt ends their replies without an error, so the body is the server's note), and a body shorter
// than the length the server announced (when the server closes the connection mid-body, Qt may
// send the request again and end the reply without an error, short of that length).
QString failure(QNetworkReply* reply, qint64 received);
// Whether the reply's HTTP status is in 2xx; a file:// address has none and passes.
bool isSuccessStatus(QNetworkReply* reply);
} // namespace TransferCheck
