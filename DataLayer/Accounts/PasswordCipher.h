#pragma once

#include "Support/Errors.h"

#include <QString>

namespace DataLayer {

// A password could not be put in its wire form; the request that needed it is not sent.
class PasswordCipherError : public Support::Error {
public:
    using Support::Error::Error;
};

// The form in which passwords travel to the server, agreed with it: AES-128 in ECB mode with PKCS#7 padding
// under the app key (its UTF-8 bytes, cut to or padded with zeros to 16), written as standard Base64.
// Throws PasswordCipherError when the cipher fails or the app key is missing, so that a request never goes out
// with an empty password field.
QString encryptedPassword(const QString& password, const QString& appKey);

} // namespace DataLayer
