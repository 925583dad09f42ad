#include "assets/requests/RequestSource.h"

#include "stage/time/App.h"

namespace hoard {
namespace {
// Kept with the app, as the service is: two apps never share a source.
struct RequestSourceSlot final : Stage::AppModule {
  explicit RequestSourceSlot(Stage::App&) {}
  RequestSource* source = nullptr;
};
}  // namespace

RequestSource* RequestSource::Current() {
  Stage::App* app = Stage::App::TryCurrent();
  return app ? app->Module<RequestSourceSlot>().source : nullptr;
}

void RequestSource::Install(Stage::App& app, RequestSource* source) { app.Module<RequestSourceSlot>().source = source; }

}  // namespace hoard
