// One request for the machine's position, from GeoClue2 on the system bus: Manager.GetClient,
// the client's DesktopId ("quavrel-engine", our desktop entry) and RequestedAccuracyLevel (6,
// street level, the nearest to a hundred metres), then Start; each LocationUpdated reads the new
// Location object's Latitude, Longitude and Accuracy (metres).
//
// Updates are kept by the best-accuracy rule: one with a negative accuracy is ignored; one no
// worse than the best so far becomes the best; once the best is within a hundred metres the
// request is done. Signals and answers count only from the owner of org.freedesktop.GeoClue2
// that answered GetClient, and values outside |latitude| <= 90, |longitude| <= 180 or with an
// accuracy that is not a finite number are ignored. A missing GeoClue, a refusal or a failing
// client ends the request with the error "failed with error <the D-Bus error's message>".
// The client is stopped when the request is done and when this object goes. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QString>

namespace Platform
{

class GeoClueClient;

class GetLocationInterface
{
public:
    // The accuracy that ends the request, in metres.
    static constexpr double kDesiredAccuracy = 100;
    // The best accuracy before any update.
    static constexpr double kInitialAccuracy = 50000;

    // Starts the request; `finished`, when given, is told on the main thread as the request
    // becomes done (not when this object goes first).
    explicit GetLocationInterface(std::function<void()> finished = {});
    ~GetLocationInterface();
    GetLocationInterface(const GetLocationInterface&) = delete;
    GetLocationInterface& operator=(const GetLocationInterface&) = delete;

    bool isDone() const { return mDone; }
    // Latitude and longitude of the best update so far.
    std::pair<double, double> coordinate() const { return {mLatitude, mLongitude}; }
    double bestAccuracy() const { return mBestAccuracy; }
    const std::optional<QString>& error() const { return mError; }
    // Updates taken in so far, ignored ones included (tests wait for them).
    int updatesSeen() const { return mUpdatesSeen; }

    // Marks the request done and stops the client.
    void done();
    // Stops the client without marking the request done.
    void stop();

    // The client's two callbacks.
    void didUpdateLocation(double latitude, double longitude, double accuracy);
    void didFailWithError(const QString& message);

private:
    std::unique_ptr<GeoClueClient> mManager;
    std::function<void()> mFinished;
    double mLatitude = 0;
    double mLongitude = 0;
    double mBestAccuracy = kInitialAccuracy;
    std::optional<QString> mError;
    bool mDone = false;
    int mUpdatesSeen = 0;
};

} // namespace Platform
