import { Component, type ReactNode } from "react";

interface PictureGuardProps {
  /** What shows instead of a picture that failed to draw. */
  fallback: ReactNode;
  children: ReactNode;
}

/** A cover picture that throws never takes the page with it. */
export class PictureGuard extends Component<PictureGuardProps, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.error("A cover picture failed to draw:", error);
  }

  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}
