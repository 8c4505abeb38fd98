#pragma once

namespace toravel {

// The native sign-in of the platform. Registered by the host; the application signs in
// through the browser instead, so the port offers nothing but its availability.
class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;
    virtual bool available() const = 0;
};

} // namespace toravel
