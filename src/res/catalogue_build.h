#pragma once
// A catalogue build that can be spread over frames: the work of ResManager::PrepareForAb cut into
// steps, each `Advance` doing as many as fit in the time it is given. At a million bundles the
// whole build takes most of a second, which the start-up spreads so that its loading screen keeps
// moving; PrepareForAb is the same build in one call.
//
//   CatalogueBuild build(url, lines, packageFiles, CatalogueBuild::DataFolderListing::OnWorker);
//   while (!build.Advance(std::chrono::milliseconds(8))) co_await engine::NextFrame{};
//
// The entries are appended to the catalogue as they are read, as PrepareForAb does; the catalogue
// is complete (presence, dependencies, assets, index) once Advance has returned true. Nothing else
// may build a catalogue meanwhile. The lines and the package file list are read, not copied:
// they must stay unchanged until the build is over.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "res/manifest_lines.h"

class CatalogueBuild {
 public:
  // Where the data folder is listed (to tell which bundles are on the device): on the calling
  // thread when the build reaches that step, or on a worker from the start of the build, so the
  // listing of a large folder takes no frame.
  enum class DataFolderListing { OnThisThread, OnWorker };

  CatalogueBuild(const std::optional<std::string>& httpUrl, const std::vector<std::string>& manifestLineAry,
                 const std::vector<std::string>& packageFileList, DataFolderListing listing = DataFolderListing::OnThisThread);
  // The same from the lines kept as one text (what the boot holds).
  CatalogueBuild(const std::optional<std::string>& httpUrl, const ManifestLines& manifestLineAry,
                 const std::vector<std::string>& packageFileList, DataFolderListing listing = DataFolderListing::OnThisThread);
  ~CatalogueBuild();
  CatalogueBuild(const CatalogueBuild&) = delete;
  CatalogueBuild& operator=(const CatalogueBuild&) = delete;

  // Does at least one step and then goes on until `budget` has passed; true once the build is over.
  // Throws ManifestError for a manifest it cannot read (entries read before the fault stay in the
  // catalogue, as with PrepareForAb); the build is over then. A budget of nanoseconds::max() runs
  // the build to its end, waiting for a listing on a worker.
  bool Advance(std::chrono::nanoseconds budget);
  // Calls of Advance so far (tests).
  size_t advances() const { return advances_; }

  // Where the build stands; only the catalogue's own file knows it.
  struct State;

 private:
  template <class Lines>
  void Start(const std::optional<std::string>& httpUrl, const Lines& manifestLineAry, const std::vector<std::string>& packageFileList,
             DataFolderListing listing);

  std::unique_ptr<State> state_;
  size_t advances_ = 0;
};
