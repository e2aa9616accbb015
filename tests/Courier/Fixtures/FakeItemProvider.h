#pragma once

#include "Courier/Extension/ItemProvider.h"

#include <QMap>
#include <functional>
#include <memory>
#include <optional>

namespace CourierTesting {

// A provider that answers as the test sets it up, and writes every request into a shared log
// ("<name> data <type>", "<name> file <type>", "<name> image").
class FakeItemProvider : public Courier::ItemProvider {
public:
    enum class Answering {
        inline_,    // inside the load call
        pooled,     // on a thread of the pool
        onRequest,  // when the test calls answerPending()
    };

    FakeItemProvider(QString name, QStringList registered, std::shared_ptr<QStringList> log);

    // What the provider declares beyond its registered types (hasItemConformingTo); by default the
    // conformance of the registered types.
    std::optional<QStringList> declared;
    // Data answers by requested type; a type not in the map gives none.
    QMap<QString, QByteArray> data;
    // A file lent for any file request: its bytes and the lent file's name (extension included).
    std::optional<QByteArray> movieBytes;
    QString lentName = QStringLiteral("clip.mov");
    // The image object answer.
    std::optional<QImage> image;
    Answering answering = Answering::inline_;
    // Calls every handler twice (a misbehaving provider).
    bool answersTwice = false;

    QStringList registeredTypeIdentifiers() const override { return m_registered; }
    bool hasItemConformingTo(const QString& typeIdentifier) const override;
    void loadDataRepresentation(const QString& typeIdentifier, DataHandler handler) override;
    void loadFileRepresentation(const QString& typeIdentifier, FileHandler handler) override;
    void loadImage(ImageHandler handler) override;

    // Runs the answers held back with Answering::onRequest.
    void answerPending();
    // Where lent files were placed; each is gone once its handler returned.
    QStringList lentFiles() const;

private:
    void answer(std::function<void()> reply);

    QString m_name;
    QStringList m_registered;
    std::shared_ptr<QStringList> m_log;
    QList<std::function<void()>> m_pending;
    std::shared_ptr<QStringList> m_lent = std::make_shared<QStringList>();
    QString m_lendingFolder;
};

} // namespace CourierTesting
