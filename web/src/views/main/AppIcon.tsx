/** The application's icon: a curtain drawn over a screen. */
export function AppIcon({ size = 22 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 22 22" aria-hidden="true" className="window-brand-icon">
      <defs>
        <linearGradient id="hc-icon-fill" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#6d8dff" />
          <stop offset="1" stopColor="#3a4fd6" />
        </linearGradient>
      </defs>
      <rect x="0" y="0" width="22" height="22" rx="6" fill="url(#hc-icon-fill)" />
      <path d="M5 5h12v1.6c-1.7 1.2-2.2 4.4-2.2 10.4H7.2C7.2 11 6.7 7.8 5 6.6z" fill="#fff" opacity="0.92" />
      <path d="M11 6.2v10.6" stroke="#3a4fd6" strokeWidth="1" opacity="0.45" />
    </svg>
  );
}
