import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Appearance } from "../../../appearance/appearance";
import { Button, Notice, Row, SegmentedChoice, SliderRow } from "../../../controls";
import { useDebouncedValue } from "../../../state/useDebouncedValue";
import { readPhoto } from "./photo";

interface ModeOptionsProps {
  appearance: Appearance;
  dimming: number;
  disabled: boolean;
  /** Long side of the largest display, the most a photo needs. */
  photoSide: number;
  /** Each returns its save, so a refused value snaps back. */
  change(change: Partial<Appearance>): unknown;
  changeDimming(value: number): unknown;
}

/** The options that belong to one display's cover mode. */
export function ModeOptions({ appearance, dimming, disabled, photoSide, change, changeDimming }: ModeOptionsProps) {
  const { t } = useTranslation();
  if (appearance.mode === "solid_color") {
    return <ColorRow value={appearance.solidColorHex} disabled={disabled} change={(solidColorHex) => change({ solidColorHex })} />;
  }
  if (appearance.mode === "custom_image") {
    return <PhotoRows appearance={appearance} disabled={disabled} photoSide={photoSide} change={change} />;
  }
  if (appearance.mode === "transparent_watch") {
    return (
      <SliderRow
        title={t("app:curtain.dim")}
        value={dimming}
        min={0}
        max={65}
        step={5}
        disabled={disabled}
        format={(value) => t("app:common.percent", { value })}
        change={changeDimming}
        testId="dimming"
      />
    );
  }
  return null;
}

function ColorRow({ value, disabled, change }: { value: string; disabled: boolean; change(value: string): unknown }) {
  const { t } = useTranslation();
  const [local, setLocal] = useDebouncedValue(value, change);
  return (
    <Row title={t("app:curtain.colorRow")}>
      <input
        type="color"
        className="curtain-color"
        aria-label={t("app:curtain.colorRow")}
        value={local}
        disabled={disabled}
        onChange={(event) => setLocal(event.target.value)}
      />
    </Row>
  );
}

function PhotoRows({ appearance, disabled, photoSide, change }: Omit<ModeOptionsProps, "dimming" | "changeDimming">) {
  const { t } = useTranslation();
  const picker = useRef<HTMLInputElement>(null);
  const [reading, setReading] = useState(false);
  const [failed, setFailed] = useState(false);
  const hasPhoto = appearance.customImageDataUrl !== null && appearance.customImageDataUrl !== "";

  const read = async (file: File | undefined) => {
    if (picker.current) picker.current.value = "";
    if (!file) return;
    setReading(true);
    setFailed(false);
    try {
      void change({ customImageDataUrl: await readPhoto(file, photoSide) });
    } catch {
      setFailed(true);
    } finally {
      setReading(false);
    }
  };

  const label = reading ? t("app:curtain.loadingImage") : hasPhoto ? t("app:curtain.changeImage") : t("app:curtain.chooseImage");
  return (
    <>
      <Row
        title={t("app:curtain.image")}
        subtitle={hasPhoto ? undefined : t("app:curtain.imageFallback", { name: t("app:curtain.aurora") })}
        below={failed ? <Notice tone="error">{t("app:curtain.imageError")}</Notice> : undefined}
      >
        <Button disabled={reading || disabled} onClick={() => picker.current?.click()} testId="choose-photo">
          {label}
        </Button>
        <input
          ref={picker}
          type="file"
          accept="image/*"
          hidden
          data-testid="photo-picker"
          onChange={(event) => void read(event.target.files?.[0])}
        />
      </Row>
      {hasPhoto && (
        <Row title={t("app:curtain.fit")}>
          <SegmentedChoice
            label={t("app:curtain.fit")}
            value={appearance.imageFit}
            disabled={disabled}
            options={[
              { value: "cover", text: t("app:curtain.fitCover") },
              { value: "contain", text: t("app:curtain.fitContain") },
              { value: "blur", text: t("app:curtain.fitBlur") },
            ]}
            change={(imageFit) => change({ imageFit })}
          />
        </Row>
      )}
    </>
  );
}
