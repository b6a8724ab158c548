import { useTranslation } from "react-i18next";
import { Select } from "../../controls";
import { SHARED_THEME, themeFromSelect, themeSelectValue, WINDOW_THEMES } from "./themes";

interface ThemeSelectProps {
  label: string;
  theme: string | null | undefined;
  change(theme: string | null): void;
  disabled?: boolean;
}

/** Default or one of the five themes; choosing Default reports null. */
export function ThemeSelect({ label, theme, change, disabled }: ThemeSelectProps) {
  const { t } = useTranslation();
  const options = [
    { value: SHARED_THEME, text: t("apex:windows.useDefault") },
    ...WINDOW_THEMES.map((entry) => ({ value: entry.value as string, text: t(entry.labelKey) })),
  ];
  return (
    <Select
      label={label}
      value={themeSelectValue(theme)}
      options={options}
      width={110}
      disabled={disabled}
      change={(value) => change(themeFromSelect(value))}
    />
  );
}
