# The Android.bp: formatted as bpfmt writes it, and built with mini-soong, whose library
# must export the committed symbol list (see checks/).

.PHONY: test-android-bp

test-android-bp: deps
	cmake -S checks -B $(CHECKS_BUILD) >/dev/null
	$(call run_ctest,Android.bp (bpfmt and mini-soong),$(CHECKS_BUILD),-L android-bp)
