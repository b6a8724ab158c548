/** What a disguise cover takes: the lock time its progress counts from. */
export interface DisguiseProps {
  lockedAtMs?: number | null;
}
