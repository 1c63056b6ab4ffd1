#pragma once

// The two services of the application that location operations need: translating global-resource
// aliases and choosing the extension that decides a file type. The application object implements
// them and registers itself as the current instance when it is constructed; the core only asks
// while an instance is registered.

class QoString;

class QoApplicationLocationServices
{
public:
    // The location of the active configuration of a global resource; other locations unchanged.
    virtual QoString ResolveGlobalResourcePath(const QoString& text) = 0;
    // The extension that decides the file type of a location.
    virtual void GetTypeExtension(QoString& out, const QoString& location) = 0;

    // The registered application, or null before one exists and after it is gone.
    static QoApplicationLocationServices* GetCurrent();
    static void SetCurrent(QoApplicationLocationServices* application);

protected:
    ~QoApplicationLocationServices() = default;
};
