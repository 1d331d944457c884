// The banners' pixels: the banner queue decides what is shown and how big;
// this view draws the notice in bold on the panel face and hands each frame
// to the main window, which draws it over the pieces as sprite slot 33.
#pragma once

#include "flow/banner_queue.h"

namespace zervik {

class TForm1;

class TBannerView final : public IBannerView {
 public:
  // The window must outlive the view.
  explicit TBannerView(TForm1& form) : form(form) {}

  int BoldTextWidth(const std::string& text) const override;
  int BoldTextHeight() const override;
  void BannerStarted(const TBannerNotice& notice, int width, int height) override;
  void BannerFrame(int width, int height) override;
  void BannerEnded() override;

 private:
  TForm1& form;
};

}  // namespace zervik
