#pragma once
// Who uses which temporary download file, across every batch of the app. Temporary files are
// named by the expected CRC, so two downloads of the same content share one: only one of them
// may write it at a time (the other waits in its batch), and the file is deleted only after
// the last download that verified it has copied it into place.
#include <memory>
#include <string>
#include <unordered_map>

#include "stage/time/App.h"

namespace hoard {

class Download;

struct TempFileUse {
  std::unordered_map<std::string, const Download*> writers;
  std::unordered_multimap<std::string, const Download*> keepers;  // verified, waiting to copy
};

class TempFiles final : public Stage::AppModule {
 public:
  explicit TempFiles(Stage::App&) {}
  // Downloads keep the table while they live, also past their app.
  std::shared_ptr<TempFileUse> use = std::make_shared<TempFileUse>();
};

}  // namespace hoard
