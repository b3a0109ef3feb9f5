#include "app/shell/Reward.h"

#include <stdexcept>

#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/resources/EmbeddedData.h"
#include "engine/platform/text/Utf.h"
#include "engine/res/ResourceManager.h"

namespace shell {

namespace {

constexpr char16_t kCloud[] = u"oblako_png";

struct PraisePair {
  const char16_t* sound;
  const char16_t* cartoon;
};

constexpr PraisePair kPairs[kPraiseCount] = {
    {u"bravo_sound", u"bravo_video"},       {u"gotovo_sound", u"gotovo_video"},
    {u"molodec_sound", u"molodec_video"},   {u"otlichno_sound", u"otlichno_video"},
    {u"ura_sound", u"ura_video"},
};

// The cartoon's place inside the cloud: it shows through the cloud's
// window, squeezed from 240 to 200 rows.
constexpr int32_t kCartoonOffsetX = 93;
constexpr int32_t kCartoonOffsetY = 76;
constexpr int32_t kCartoonWidth = 320;
constexpr int32_t kCartoonHeight = 200;
// 12 frames a second, in units of 1/60000 s.
constexpr int32_t kCartoonFramePeriod = 5000;

void PlayPraiseWord(int k) {
  if (!engineInstance) return;
  const auto data = platform::FindNamedData(kPairs[k].sound);
  if (!data) return;
  const uint32_t id = engineInstance->LoadSound(kPairs[k].sound, data->data(), data->size());
  engineInstance->Play(id, false);
}

// Opens the cartoon on its first frame; false when its data is missing or
// broken.
bool OpenCartoon(Cartoon* cartoon, int k) {
  const auto data = platform::FindNamedData(kPairs[k].cartoon);
  if (!data) {
    platform::OutputDebugStringW(std::u16string(u"reward: no cartoon ") + kPairs[k].cartoon +
                                 u"\n");
    return false;
  }
  try {
    cartoon->Open(data->data(), static_cast<int32_t>(data->size()));
    cartoon->SetFrame(cartoon->GetFirstFrame());
  } catch (const std::runtime_error& e) {
    platform::OutputDebugStringW(std::u16string(u"reward: cartoon ") + kPairs[k].cartoon +
                                 u" cannot be shown: " + platform::Utf8ToUtf16(e.what()) + u"\n");
    return false;
  }
  return true;
}

}  // namespace

int ChoosePraise(int randValue) {
  const int r = randValue & 0x7FFF;
  return static_cast<int>(static_cast<double>(r) * 5.0 * 0.000030517578125);
}

const char16_t* PraiseSoundName(int k) { return kPairs[k].sound; }
const char16_t* PraiseCartoonName(int k) { return kPairs[k].cartoon; }

RewardParts BuildReward(IMDialogBase* window, int32_t x, int32_t y, int k) {
  RewardParts parts;
  parts.container = new IMDialogBase(window);
  auto* cartoon = new Cartoon(parts.container, 0);

  if (engineInstance) engineInstance->AddNamedPicture(kCloud);
  parts.cloud = parts.container->CreatePicture(x, y, kCloud, 0);
  // The picture keeps its own reference: the cloud lives as long as it.
  if (engineInstance) engineInstance->ReleaseTextureByName(kCloud);

  PlayPraiseWord(k);
  if (!OpenCartoon(cartoon, k)) {
    cartoon->Close();
    parts.cloud->Close();
    parts.cloud = nullptr;
    return parts;
  }
  cartoon->SetRect(RECT{x + kCartoonOffsetX, y + kCartoonOffsetY,
                        x + kCartoonOffsetX + kCartoonWidth, y + kCartoonOffsetY + kCartoonHeight});
  cartoon->framePeriod = kCartoonFramePeriod;
  parts.cartoon = cartoon;
  return parts;
}

void PlayReward(const RewardParts& reward, std::function<void()> finished) {
  Cartoon* cartoon = reward.cartoon;
  if (!cartoon) {
    if (finished) finished();
    return;
  }
  Picture* cloud = reward.cloud;
  // A cartoon that breaks off halfway goes as one that could not be opened
  // does: its end comes early. Closing the cartoon cuts both connections,
  // so the end runs once and nothing touches the cartoon afterwards.
  const auto end = [cartoon, cloud, finished = std::move(finished)](const IMEvent&) {
    cloud->Close();
    if (finished) finished();
    cartoon->Close();
    return 0L;
  };
  cartoon->ConnectFinished(end);
  cartoon->ConnectFailed(end);
  cartoon->Play();
}

}  // namespace shell
