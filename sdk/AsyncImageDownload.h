#pragma once
// Profile pictures on image components: downloaded once, cached as PNG files in
// "ImageCache" under the writable data folder, and read from that cache on later requests.
// Requests for a picture already on its way only join its waiting list.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/routine/Routine.h"
#include "stage/ui/Image.h"

namespace Stage {
class Texture2D;
}

namespace Framework::Sdk {

class AsyncImageDownload : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "AsyncImageDownload";
  static void Reflect(Stage::TypeBuilder<AsyncImageDownload>& t) { t.Base<Stage::Behaviour>(); }

  // The writable data folder joined with "ImageCache".
  [[nodiscard]] static std::filesystem::path ImageCacheDir();
  // The component; made on a scene object of its own ("AsyncImageDownload") when there is none.
  [[nodiscard]] static AsyncImageDownload& Instance();

  // Why `fbId` may not name a cache file, or empty. User ids come from outside: only letters,
  // digits, "-" and "_" (at most 128) name a file, so no id reaches outside the cache folder.
  [[nodiscard]] static std::string WhyUnsafeUserId(std::string_view fbId);

  // Shows the picture of `fbId`, found at `url`, on `com`, which must be an image.
  void AsyncSetImage(std::string_view url, std::string_view fbId, Stage::Component* com);
  // Removes the cache folder with everything in it.
  static void DeleteImageCacheDir();

  // How many pictures are on their way.
  [[nodiscard]] std::size_t pending() const { return _images.size(); }

  void Awake() override;
  void OnDestroy() override;

 private:
  Stage::Routine DownloadImage(std::string url, std::string path);
  Stage::Routine LoadLocalImage(std::string path);
  void SetImages(const std::shared_ptr<Stage::Texture2D>& texture, const std::string& path);

  inline static Stage::Ref<AsyncImageDownload> _instance;
  std::map<std::string, std::vector<Stage::Ref<Stage::Image>>> _images;
};

}  // namespace Framework::Sdk
